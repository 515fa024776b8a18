// SPDX-License-Identifier: GPL-2.0-or-later
// The page in a real browser (Debian's chromium, headless, driven by
// puppeteer-core) against the native program's headless host for the same keys:
// the same pictures, the same colours on the screen, the same sound.
//
//   HM_BINARY=build/harmonimeter HM_SITE=build-web/site node --test web/test/
// (tools/test.sh runs it after the native suite.)

import assert from 'node:assert/strict';
import { rmSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import { chromiumArguments, decodePng, findChromium, measureNote, renderPlay, runHeadless, serveFolder } from './support.mjs';

const kWidth = 640;
const kHeight = 350;
const kSampleRate = 48000;
const kSamplesPerTick = (2048 * kSampleRate) / 1193180;
const kBorderShare = 25;

const binary = process.env.HM_BINARY;
const site = process.env.HM_SITE;
if (!binary || !site) throw new Error('HM_BINARY (the native program) and HM_SITE (build-web/site) must be set');

let server;
let browser;
let profile;

before(async () => {
  server = await serveFolder(resolve(site));
  const flags = chromiumArguments();
  profile = flags.profile;
  // Exactly these flags (puppeteer's own defaults left out; it adds only its debugging port).
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args: flags.args,
                                     ignoreDefaultArgs: true });
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A fresh page, its program at the main menu waiting for a key (or, with
// macros to play, waiting for the press that starts the sound). The viewport
// makes every picture pixel at least 2x3 screen pixels.
async function openPage(query = '', { touch = false } = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(message.text());
  });
  await page.setViewport({ width: 1600, height: 1300, deviceScaleFactor: 1, hasTouch: touch });
  await page.goto(`${server.url}${query}`);
  if (query.includes('play=')) {
    await page.waitForFunction(() => window.harmonimeter !== undefined);
    await page.evaluate(() => window.harmonimeter.ready);
  } else {
    await page.waitForFunction(() => window.harmonimeter?.waiting === 'key' && window.harmonimeter.firstPictureMs !== null);
  }
  return { page, problems };
}

// Presses a key and waits until the program waits for a key again (so the
// screen it leads to is finished). The first press of a page starts the sound.
async function press(page, key, until = 'key') {
  const before = await page.evaluate(() => window.harmonimeter.keyWaits);
  await page.keyboard.press(key);
  if (until === 'key') {
    await page.waitForFunction((count) => window.harmonimeter.keyWaits > count || window.harmonimeter.status !== null,
                               {}, before);
  } else if (until === 'sound') {
    await page.waitForFunction(() => window.harmonimeter.waiting === 'sound');
  }
}

async function startSound(page) {
  await page.keyboard.press('Shift');
  await page.waitForFunction(() => window.harmonimeter.audio !== 'locked');
}

// The program's picture through its palette, as RGB bytes.
async function shownPicture(page) {
  const [picture, palette] = await page.evaluate(() => [Array.from(window.harmonimeter.picture()),
                                                        Array.from(window.harmonimeter.palette())]);
  const level = (value, twoThirds, oneThird) => ((value >> twoThirds) & 1) * 170 + ((value >> oneThird) & 1) * 85;
  const rgb = new Uint8Array(kWidth * kHeight * 3);
  picture.forEach((colour, i) => {
    const value = palette[colour];
    rgb.set([level(value, 2, 5), level(value, 1, 4), level(value, 0, 3)], i * 3);
  });
  return rgb;
}

function assertSamePicture(actual, expected, what) {
  assert.equal(expected.width, kWidth);
  assert.equal(expected.height, kHeight);
  let differing = 0;
  let firstAt = -1;
  for (let i = 0; i < kWidth * kHeight; ++i) {
    const same = actual[i * 3] === expected.pixels[i * 3] && actual[i * 3 + 1] === expected.pixels[i * 3 + 1] &&
                 actual[i * 3 + 2] === expected.pixels[i * 3 + 2];
    if (!same && differing++ === 0) firstAt = i;
  }
  assert.equal(differing, 0, `${what}: ${differing} pixels differ, the first at (${firstAt % kWidth}, ${Math.floor(firstAt / kWidth)})`);
}

// Each row: keys pressed on the page, and the headless script that ends with the
// same picture (a snap, or the picture as the program ends).
const kPictureCases = [
  { name: 'the main menu', keys: [], script: 'snap=shown' },
  { name: 'the tuning screen', keys: ['2'], script: '2,snap=shown' },
  { name: 'string 1 lit while its note sounds', keys: ['2', '1'], lastUntil: 'sound', script: '2,1,wait=1000,snap=shown' },
  { name: 'the About screen with 1E38 typed', keys: ['1', '1', 'E', '3', '8'], script: '1,text=1E38,snap=shown' },
  { name: 'the error report for 1E39', keys: ['1', '1', 'E', '3', '9', 'Enter'], script: '1,text=1E39,enter',
    status: 1 },
];

describe('the page', () => {
  for (const row of kPictureCases) {
    test(`shows ${row.name} as the headless host does`, async () => {
      const expected = await runHeadless(binary, row.script);
      const { page, problems } = await openPage();
      try {
        await startSound(page);
        for (let i = 0; i < row.keys.length; ++i) {
          await press(page, row.keys[i], i === row.keys.length - 1 ? row.lastUntil || 'key' : 'key');
        }
        if (row.status !== undefined) {
          await page.waitForFunction(() => window.harmonimeter.status !== null);
          assert.equal(await page.evaluate(() => window.harmonimeter.status), row.status);
          assert.equal(expected.status, row.status);
        }
        const reference = row.status !== undefined ? expected.end : expected.snaps.shown;
        assertSamePicture(await shownPicture(page), reference, row.name);
        // The browser's console is the page's standard error: the report's line, as on the desktop.
        const errorLines = expected.stderr.split('\n').filter((line) => line !== '');
        assert.deepEqual(problems.filter((p) => !p.includes('ScriptProcessorNode')), errorLines);
        for (const line of errorLines) assert.ok((await page.$eval('#status', (e) => e.textContent)).includes(line.trim()));
      } finally {
        await page.close();
      }
    });
  }

  test('draws every picture pixel in its palette colour on the screen', async () => {
    const expected = (await runHeadless(binary, '2,snap=shown')).snaps.shown;
    const { page } = await openPage();
    try {
      await startSound(page);
      await press(page, '2');
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const area = await page.$eval('#screen', (canvas) => {
        const box = canvas.getBoundingClientRect();
        return { x: box.x, y: box.y, width: box.width, height: box.height };
      });
      const png = Buffer.from(await page.screenshot({ type: 'png' }));
      // HM_PAGE_SCREENSHOT keeps the screenshot (the README's picture of the page).
      if (process.env.HM_PAGE_SCREENSHOT) writeFileSync(process.env.HM_PAGE_SCREENSHOT, png);
      const shot = decodePng(png);
      const left = area.x + area.width / (2 * kBorderShare);
      const top = area.y + area.height / (2 * kBorderShare);
      const width = area.width * (kBorderShare - 1) / kBorderShare;
      const height = area.height * (kBorderShare - 1) / kBorderShare;
      let differing = 0;
      let example = '';
      for (let y = 0; y < kHeight; ++y) {
        for (let x = 0; x < kWidth; ++x) {
          const sx = Math.floor(left + (x + 0.5) * width / kWidth);
          const sy = Math.floor(top + (y + 0.5) * height / kHeight);
          const at = (sy * shot.width + sx) * shot.channels;
          const want = (y * kWidth + x) * 3;
          for (let c = 0; c < 3; ++c) {
            if (shot.pixels[at + c] !== expected.pixels[want + c]) {
              if (differing++ === 0) example = `(${x}, ${y}) shows ${shot.pixels.slice(at, at + 3)}, not ${expected.pixels.slice(want, want + 3)}`;
              break;
            }
          }
        }
      }
      assert.equal(differing, 0, `${differing} picture pixels show another colour, e.g. ${example}`);
      // The border colour around the picture.
      const corner = (Math.floor(area.y + 2) * shot.width + Math.floor(area.x + 2)) * shot.channels;
      assert.deepEqual(Array.from(shot.pixels.slice(corner, corner + 3)), [0, 0, 0]);
    } finally {
      await page.close();
    }
  });

  test("renderKeys gives the headless host's WAV samples for the same keys", async () => {
    const expected = await runHeadless(binary, '2,1,7,3');
    const { page } = await openPage();
    try {
      const samples = await page.evaluate(() => Array.from(window.harmonimeter.renderKeys('2,1,7,3')));
      assert.equal(samples.length, expected.samples.length);
      const firstDifference = samples.findIndex((s, i) => s !== expected.samples[i]);
      assert.equal(firstDifference, -1, `sample ${firstDifference} differs`);
    } finally {
      await page.close();
    }
  });

  test("plays string 1's note at its pitch for 1974 ticks", async () => {
    const { page } = await openPage();
    try {
      await startSound(page);
      await press(page, '2');
      const before = await page.evaluate(() => window.harmonimeter.samples().length);  // the recorder starts
      await press(page, '1');  // back at the prompt once the note is over
      // The sound then renders until its last step is out, and stops.
      await page.waitForFunction(() => !window.harmonimeter.ticksWanted());
      const samples = Int16Array.from(await page.evaluate((from) => Array.from(window.harmonimeter.samples().subarray(from)), before));
      const note = measureNote(samples, kSampleRate);
      assert.ok(Math.abs(note.frequency - 1193180 / 1807) < 0.01, `the note sounds at ${note.frequency} Hz`);
      const ticks = note.lengthSamples / kSamplesPerTick;
      assert.ok(Math.abs(ticks - 1974) < 0.1, `the note lasts ${ticks} ticks`);
      assert.equal(await page.evaluate(() => window.harmonimeter.audio), 'running');
    } finally {
      await page.close();
    }
  });

  test('ends the program on key 3 of the main menu and says so', async () => {
    const { page } = await openPage();
    try {
      await startSound(page);
      await page.keyboard.press('3');
      await page.waitForFunction(() => window.harmonimeter.status !== null);
      assert.equal(await page.evaluate(() => window.harmonimeter.status), 0);
      assert.match(await page.$eval('#status', (element) => element.textContent), /ended \(status 0\)/);
    } finally {
      await page.close();
    }
  });

  test('takes the settings of its query string as the command line takes them', async () => {
    const expected = await runHeadless(binary, '2,snap=shown', ['--tuning', 'drop-d']);
    const { page, problems } = await openPage('?tuning=drop-d&colour=green');
    try {
      await startSound(page);
      await press(page, '2');
      assertSamePicture(await shownPicture(page), expected.snaps.shown, 'the drop-D tuning screen');
      const warnings = problems.filter((p) => !p.includes('ScriptProcessorNode'));
      assert.deepEqual(warnings, ['harmonimeter: setting "colour" is not one of this program\'s; ignored']);
    } finally {
      await page.close();
    }
  });

  test('plays in equal temperament at the A4 its query string gives', async () => {
    const expected = await runHeadless(binary, '2,1,7,3', ['--pitch', 'equal', '--a4', '442']);
    const { page } = await openPage('?pitch=equal&a4=442');
    try {
      const samples = await page.evaluate(() => Array.from(window.harmonimeter.renderKeys('2,1,7,3')));
      assert.equal(samples.length, expected.samples.length);
      assert.equal(samples.findIndex((s, i) => s !== expected.samples[i]), -1);
    } finally {
      await page.close();
    }
  });

  test('presses keys from the touch row', async () => {
    const expected = await runHeadless(binary, '2,snap=shown');
    const { page } = await openPage('', { touch: true });
    try {
      await page.tap('#sound');  // a first touch shows the row; this one also starts the sound
      await page.waitForFunction(() => window.harmonimeter.audio !== 'locked');
      const before = await page.evaluate(() => window.harmonimeter.keyWaits);
      await page.tap('#touch-keys button[data-key="2"]');
      await page.waitForFunction((count) => window.harmonimeter.keyWaits > count, {}, before);
      assertSamePicture(await shownPicture(page), expected.snaps.shown, 'the tuning screen');
    } finally {
      await page.close();
    }
  });

  test('plays the macros of its query string as the play command does', async () => {
    const macros = ['T160 MS O3 L8 C D E F G4. P8', 'ML O4 L4 C < B A G2..'];
    const expected = await renderPlay(binary, macros);
    const query = `?${macros.map((macro) => `play=${encodeURIComponent(macro)}`).join('&')}`;
    const { page } = await openPage(query);
    try {
      const samples = await page.evaluate(() => Array.from(window.harmonimeter.renderKeys('')));
      assert.equal(samples.length, expected.length);
      assert.equal(samples.findIndex((s, i) => s !== expected[i]), -1);
      await startSound(page);  // the live page plays them once the sound is started, then ends
      await page.waitForFunction(() => window.harmonimeter.status !== null, { timeout: 15_000 });
      assert.equal(await page.evaluate(() => window.harmonimeter.status), 0);
    } finally {
      await page.close();
    }
  });
});
