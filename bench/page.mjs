// SPDX-License-Identifier: GPL-2.0-or-later
// The page's benchmark, in Debian's headless chromium: the time from the page's
// start (navigation) to its first picture, and the audio callback's work per
// 128-frame block, at rest (the main menu) and while string 1's note plays.
//
//   bash tools/web.sh --build-only && npm ci --prefix web/test
//   node bench/page.mjs [SITE]          (SITE: build-web/site)

import { createRequire } from 'node:module';
import { rmSync } from 'node:fs';
import { resolve } from 'node:path';

import { chromiumArguments, findChromium, serveFolder } from '../web/test/support.mjs';

const require = createRequire(new URL('../web/test/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const kLoads = 15;
const site = resolve(process.argv[2] || 'build-web/site');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const server = await serveFolder(site);
const { args, profile } = chromiumArguments();
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, ignoreDefaultArgs: true });
try {
  const firstPictures = [];
  for (let i = 0; i < kLoads; ++i) {
    const page = await browser.newPage();
    await page.setCacheEnabled(i > 0);  // the first load fetches everything, later ones may use the cache
    await page.goto(server.url);
    await page.waitForFunction(() => window.harmonimeter?.firstPictureMs !== null);
    firstPictures.push(await page.evaluate(() => window.harmonimeter.firstPictureMs));
    await page.close();
  }

  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.harmonimeter?.waiting === 'key');
  await page.keyboard.press('Shift');  // starts the sound
  const work = () => page.evaluate(() => ({ ...window.harmonimeter.audioWork }));
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));
  await pause(3000);
  const rest = await work();
  await page.keyboard.press('2');
  await page.waitForFunction(() => window.harmonimeter.waiting === 'key');
  const beforeNote = await work();
  await page.keyboard.press('1');
  await page.waitForFunction(() => window.harmonimeter.waiting === 'sound');
  await page.waitForFunction(() => window.harmonimeter.waiting === 'key', { timeout: 10_000 });
  const afterNote = await work();
  await page.close();

  const perBlock = (from, to) => (1000 * (to.milliseconds - from.milliseconds)) / ((to.frames - from.frames) / 128);
  console.log(`first picture: median ${median(firstPictures).toFixed(1)} ms after navigation ` +
              `(first load ${firstPictures[0].toFixed(1)} ms, ${kLoads} loads, ${site})`);
  console.log(`audio callback at rest: ${perBlock({ milliseconds: 0, frames: 0 }, rest).toFixed(2)} us per 128 frames ` +
              `(${rest.frames} frames)`);
  console.log(`audio callback while a note plays: ${perBlock(beforeNote, afterNote).toFixed(2)} us per 128 frames ` +
              `(${afterNote.frames - beforeNote.frames} frames; a block lasts 2667 us at 48 kHz)`);
} finally {
  await browser.close();
  await server.close();
  rmSync(profile, { recursive: true, force: true });
}
