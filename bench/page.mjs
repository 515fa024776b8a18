// SPDX-License-Identifier: GPL-2.0-or-later
// The page's benchmark, in Debian's headless chromium: the size of everything
// the site serves (raw and gzipped), the time from the page's start
// (navigation) to its first picture, the idle cost at the main menu (before the
// first press and with the sound started), and the audio callback's work per
// 128-frame block, at rest and while string 1's note plays. Listening: the
// first reading after a pluck heard through a fake capture device, and the
// listener's cost per second of input in virtual time, in the page and natively.
//
//   bash tools/web.sh --build-only && npm ci --prefix web/test
//   node bench/page.mjs [SITE] [IDLE_SECONDS] [BINARY]
//   (SITE: build-web/site; 20 s; BINARY, the native program: build/harmonimeter)

import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

import { chromiumArguments, findChromium, readWav, serveFolder } from '../web/test/support.mjs';

const require = createRequire(new URL('../web/test/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const kLoads = 15;
const site = resolve(process.argv[2] || 'build-web/site');
const idleSeconds = Number(process.argv[3] || 20);
const binary = resolve(process.argv[4] || 'build/harmonimeter');
const kClockTicks = 100;  // /proc's CPU times are in USER_HZ

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// ---- Sizes -------------------------------------------------------------------------
const sizes = readdirSync(site).filter((name) => statSync(join(site, name)).isFile()).map((name) => {
  const body = readFileSync(join(site, name));
  return { name, raw: body.length, gzipped: gzipSync(body, { level: 9 }).length };
});
const sum = (key, names = null) => sizes.filter((f) => !names || names.test(f.name)).reduce((total, f) => total + f[key], 0);

// ---- CPU of the browser's processes ----------------------------------------------------
// The user and system time of the browser and every process under it, by pid.
function processTimes(root) {
  const parents = new Map();
  const times = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      times.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Map([[root, times.get(root) || 0]]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!tree.has(pid) && tree.has(parent)) {
        tree.set(pid, times.get(pid) || 0);
        grew = true;
      }
    }
  }
  return tree;
}

// Over idleSeconds with page as it is: the renderer's task time (share of the
// wall time) and the browser's processes' CPU (points of one core; processes
// alive throughout).
async function idleCost(browser, page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const taskDuration = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const pid = browser.process().pid;
  await pause(5000);  // settle (the load, the service worker, a collection)
  const tasksBefore = await taskDuration();
  const cpuBefore = processTimes(pid);
  const began = performance.now();
  await pause(idleSeconds * 1000);
  const tasksAfter = await taskDuration();
  const cpuAfter = processTimes(pid);
  const wall = (performance.now() - began) / 1000;
  let ticks = 0;
  for (const [p, time] of cpuAfter) if (cpuBefore.has(p)) ticks += time - cpuBefore.get(p);
  await cdp.detach();
  return { tasks: (100 * (tasksAfter - tasksBefore)) / wall, cpu: (100 * ticks) / kClockTicks / wall };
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

  const blank = await browser.newPage();
  await blank.goto('about:blank');
  const blankCost = await idleCost(browser, blank);
  await blank.close();

  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.harmonimeter?.waiting === 'key');
  const lockedCost = await idleCost(browser, page);
  await page.keyboard.press('Shift');  // starts the sound
  await page.waitForFunction(() => window.harmonimeter.audio === 'running');
  const startedCost = await idleCost(browser, page);

  // The audio callback: a note played, with the callbacks around it.
  const work = () => page.evaluate(() => ({ ...window.harmonimeter.audioWork }));
  await page.keyboard.press('2');
  await page.waitForFunction(() => window.harmonimeter.waiting === 'key');
  const beforeNote = await work();
  const pressed = performance.now();
  await page.keyboard.press('1');
  await page.waitForFunction(() => window.harmonimeter.audioWork.frames > 0 && window.harmonimeter.waiting === 'sound');
  const firstBlock = await page.waitForFunction((frames) => window.harmonimeter.audioWork.frames > frames, { polling: 1 },
                                                beforeNote.frames).then(() => performance.now() - pressed);
  await page.waitForFunction(() => window.harmonimeter.waiting === 'key', { timeout: 10_000 });
  const afterNote = await work();
  await page.close();

  const kib = (bytes) => (bytes / 1024).toFixed(1);
  const code = /\.(html|js|wasm)$/;
  console.log('served files (raw, gzipped -9):');
  for (const file of sizes) console.log(`  ${file.name.padEnd(26)} ${String(file.raw).padStart(7)} ${String(file.gzipped).padStart(7)}`);
  console.log(`  everything: ${kib(sum('raw'))} KiB raw, ${(sum('gzipped') / 1000).toFixed(1)} KB gzipped; HTML, JavaScript ` +
              `and wasm: ${kib(sum('raw', code))} KiB, ${(sum('gzipped', code) / 1000).toFixed(1)} KB ` +
              '(goal with the listener: 400 KiB, 160 KB)');
  console.log(`first picture: median ${median(firstPictures).toFixed(1)} ms after navigation ` +
              `(first load ${firstPictures[0].toFixed(1)} ms, ${kLoads} loads, ${site})`);
  const cost = (what, c) => console.log(`idle ${what}: renderer tasks ${c.tasks.toFixed(2)} % of the wall time, ` +
                                        `processes ${c.cpu.toFixed(2)} % of a core (${(c.cpu - blankCost.cpu).toFixed(2)} above about:blank)`);
  cost('about:blank', blankCost);
  cost('at the main menu before the first press', lockedCost);
  cost('at the main menu, sound started', startedCost);
  const perBlock = (from, to) => (1000 * (to.milliseconds - from.milliseconds)) / ((to.frames - from.frames) / 128);
  console.log(`a key to the first block of its note, the sound parked: ${firstBlock.toFixed(0)} ms (the context resumes)`);
  console.log(`audio callback while a note plays: ${perBlock(beforeNote, afterNote).toFixed(2)} us per 128 frames ` +
              `(${afterNote.frames - beforeNote.frames} frames; a block lasts 2667 us at 48 kHz)`);
} finally {
  await browser.close();
}

// ---- Listening ----------------------------------------------------------------------------
// A pluck of A2 after 0.5 s of silence, heard through the fake capture device;
// and 10 s of it for the cost in virtual time.
const folder = mkdtempSync(join(tmpdir(), 'hm-bench-listen-'));
const kOnsetSeconds = 0.5;
const pluckWav = join(folder, 'pluck.wav');
const longWav = join(folder, 'long.wav');
const sox = (...args) => execFileSync('sox', args);
sox('-n', '-r', '48000', '-b', '16', '-c', '1', join(folder, 'silence.wav'), 'trim', '0', String(kOnsetSeconds));
sox('-n', '-r', '48000', '-b', '16', '-c', '1', join(folder, 'a2.wav'), 'synth', '1.5', 'pluck', '110', 'vol', '0.6');
sox(join(folder, 'silence.wav'), join(folder, 'a2.wav'), pluckWav);
sox(pluckWav, pluckWav, pluckWav, pluckWav, pluckWav, longWav);  // 10 s
const listenFlags = chromiumArguments();
const listenBrowser = await puppeteer.launch({
  executablePath: findChromium(), headless: true, ignoreDefaultArgs: true,
  args: [...listenFlags.args, '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
         `--use-file-for-fake-audio-capture=${pluckWav}%noloop`] });
try {
  const nativeLines = execFileSync(binary, ['--no-settings', 'listen', '--headless', '--input-wav', pluckWav, '--print'])
    .toString().trim().split('\n');
  const nativeFirst = Number(nativeLines.find((line) => !line.endsWith(' -')).split(' ')[0]);

  const latencies = [];
  for (let run = 0; run < 5; ++run) {
    const page = await listenBrowser.newPage();
    await page.goto(`${server.url}?mode=listen`);
    await page.waitForFunction(() => window.harmonimeter?.waiting === 'input');
    await page.keyboard.press('Shift');
    await page.waitForFunction(() => window.harmonimeter.firstNoteReadingMs !== null, { timeout: 10_000 });
    // The file starts with the first captured block (1024 frames, 21.3 ms, before it came).
    const { capture, reading } = await page.evaluate(() => ({ capture: window.harmonimeter.firstCaptureMs,
                                                              reading: window.harmonimeter.firstNoteReadingMs }));
    latencies.push(reading - (capture - (1000 * 1024) / 48000) - 1000 * kOnsetSeconds);
    await page.close();
  }

  // The listener over 10 s of input in virtual time (detector, screen, strobe and history every 10 ms).
  const page = await listenBrowser.newPage();
  await page.goto(`${server.url}?mode=listen`);
  await page.waitForFunction(() => window.harmonimeter?.waiting === 'input');
  const samples = Array.from(readWav(readFileSync(longWav)));
  const pageMs = await page.evaluate((input) => {
    const times = [];
    for (let i = 0; i < 5; ++i) {
      const began = performance.now();
      window.harmonimeter.renderKeys('wait=20000', { samples: input, rate: 48000 });
      times.push(performance.now() - began);
    }
    return times.sort((a, b) => a - b)[2];
  }, samples);
  await page.close();
  const nativeTimes = [];
  for (let i = 0; i < 5; ++i) {
    const began = performance.now();
    execFileSync(binary, ['--no-settings', 'listen', '--headless', '--input-wav', longWav, '--keys', 'wait=20000']);
    nativeTimes.push(performance.now() - began);
  }
  const inputSeconds = samples.length / 48000;
  console.log(`first reading after a pluck (A2 after ${kOnsetSeconds} s of silence, fake capture device): ` +
              `median ${median(latencies).toFixed(0)} ms in the page (${latencies.map((v) => v.toFixed(0)).join(', ')}); ` +
              `the detector's own share, natively in input time: ${(1000 * (nativeFirst - kOnsetSeconds)).toFixed(0)} ms`);
  console.log(`the listener per second of input, virtual time: ${(pageMs / inputSeconds).toFixed(1)} ms in the page, ` +
              `${(median(nativeTimes) / inputSeconds).toFixed(1)} ms natively (the whole process, start-up included; ` +
              `${inputSeconds} s of input)`);
} finally {
  await listenBrowser.close();
  await server.close();
  rmSync(profile, { recursive: true, force: true });
  rmSync(listenFlags.profile, { recursive: true, force: true });
  rmSync(folder, { recursive: true, force: true });
}
