// SPDX-License-Identifier: GPL-2.0-or-later
// The page in a real browser (Debian's chromium, headless, driven by
// puppeteer-core) against the native program's headless host for the same keys:
// the same pictures, the same colours on the screen, the same sound.
//
//   HM_BINARY=build/harmonimeter HM_SITE=build-web/site node --test web/test/
// (tools/test.sh runs it after the native suite.)

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import { chromiumArguments, decodePng, findChromium, measureNote, readWav, renderPlay, runHeadless, serveFolder } from './support.mjs';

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
// beforeLoad(page) runs before the page's own scripts; viewport replaces the
// large one (a phone's, say).
async function openPage(query = '', { touch = false, viewport = null, url = null, beforeLoad = null } = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(message.text());
  });
  await page.setViewport(viewport || { width: 1600, height: 1300, deviceScaleFactor: 1, hasTouch: touch });
  if (beforeLoad) await beforeLoad(page);
  await page.goto(`${url || server.url}${query}`);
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
      assert.deepEqual(warnings, ['harmonimeter: the address: unknown setting "colour" (known: pitch, a4, tuning, hold, volume, ' +
        'mode, display, fullscreen, scaling, window-size, play)']);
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

// The page's own side, as a user and a browser meet it.

// Every AudioContext the page makes, kept for the test (window.testContexts).
async function keepAudioContexts(page) {
  await page.evaluateOnNewDocument(() => {
    const Original = window.AudioContext;
    window.testContexts = [];
    window.AudioContext = class extends Original {
      constructor(...args) {
        super(...args);
        window.testContexts.push(this);
      }
    };
  });
}

// Waits until the program waits for a key again after something done to the page.
async function untilNextKeyWait(page, action) {
  const before = await page.evaluate(() => window.harmonimeter.keyWaits);
  await action();
  await page.waitForFunction((count) => window.harmonimeter.keyWaits > count || window.harmonimeter.status !== null,
                             {}, before);
}

// The WCAG contrast ratio of every visible element's own text against the
// background behind it.
async function lowContrastTexts(page) {
  return page.evaluate(() => {
    const luminance = (colour) => {
      const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((v) => {
        const c = Number(v) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const background = (element) => {
      for (let at = element; at; at = at.parentElement) {
        const colour = getComputedStyle(at).backgroundColor;
        if (!/rgba\(.*, 0\)$/.test(colour) && colour !== 'transparent') return colour;
      }
      return 'rgb(255, 255, 255)';
    };
    const low = [];
    for (const element of document.querySelectorAll('body *')) {
      const ownText = [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim() !== '');
      if (!ownText || element.closest('.visually-hidden') || element.getClientRects().length === 0) continue;
      const a = luminance(getComputedStyle(element).color);
      const b = luminance(background(element));
      const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
      if (ratio < 4.5) low.push(`${element.tagName}#${element.id} "${element.textContent.trim()}": ${ratio.toFixed(2)}`);
    }
    return low;
  });
}

describe('the page as a web application', () => {
  test("the first key starts the sound and also goes to the program", async () => {
    const expected = await runHeadless(binary, '2,snap=shown');
    const { page } = await openPage();
    try {
      assert.equal(await page.evaluate(() => document.activeElement.id), 'stage', 'the picture has the focus');
      await press(page, '2');
      assert.notEqual(await page.evaluate(() => window.harmonimeter.audio), 'locked');
      assertSamePicture(await shownPicture(page), expected.snaps.shown, 'the tuning screen after the first key');
    } finally {
      await page.close();
    }
  });

  test('a suspended audio context pauses the sound, not the program, and the next key resumes it', async () => {
    const { page } = await openPage('', { beforeLoad: keepAudioContexts });
    try {
      await press(page, '2');
      await press(page, '1', 'sound');  // string 1's note plays
      await page.evaluate(() => window.testContexts[0].suspend());
      await page.waitForFunction(() => window.harmonimeter.audio === 'paused');
      assert.match(await page.$eval('#status', (e) => e.textContent), /sound is paused.*press a key or touch/i);
      // The note goes on silently to its end, and the program to its prompt.
      await page.waitForFunction(() => window.harmonimeter.waiting === 'key' && !window.harmonimeter.ticksWanted(),
                                 { timeout: 10_000 });
      await press(page, '2', 'sound');  // this key resumes the sound and plays string 2
      await page.waitForFunction(() => window.harmonimeter.audio === 'running' &&
                                       window.testContexts[0].state === 'running');
      assert.equal(await page.$eval('#status', (e) => e.textContent), '');
    } finally {
      await page.close();
    }
  });

  test('at a key prompt the sound parks: its context is suspended, and the next note resumes it', async () => {
    const { page } = await openPage('', { beforeLoad: keepAudioContexts });
    try {
      await press(page, '2');
      await page.waitForFunction(() => window.testContexts[0]?.state === 'suspended', { timeout: 10_000 });
      assert.equal(await page.evaluate(() => window.harmonimeter.audio), 'running', 'parked, not paused');
      assert.equal(await page.evaluate(() => window.harmonimeter.ticksWanted()), false);
      await press(page, '1', 'sound');
      await page.waitForFunction(() => window.testContexts[0].state === 'running' && window.harmonimeter.audioWork.frames > 0);
    } finally {
      await page.close();
    }
  });

  test('keys with Ctrl, Alt or Meta, the function keys and Tab stay the browser\'s', async () => {
    const { page } = await openPage();
    try {
      // Tab reaches the page's controls, which work with the keyboard; a click gives the picture the focus back.
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'sound');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.harmonimeter.audio !== 'locked');
      assert.equal(await page.evaluate(() => window.harmonimeter.keyWaits), 1, 'Enter went to the button, not the program');
      const keyWaits = await page.evaluate(() => window.harmonimeter.keyWaits);
      await page.focus('#fullscreen');
      await page.keyboard.press('2');  // the focus is on a control: no key of the program's
      assert.equal(await page.evaluate(() => window.harmonimeter.keyWaits), keyWaits);
      await page.click('#screen');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'stage');
      const taken = await page.evaluate(() => {
        const cases = [
          { key: 'r', code: 'KeyR', ctrlKey: true }, { key: 'l', code: 'KeyL', ctrlKey: true },
          { key: 'ArrowLeft', code: 'ArrowLeft', altKey: true }, { key: 'c', code: 'KeyC', metaKey: true },
          { key: 'F5', code: 'F5' }, { key: 'F11', code: 'F11' }, { key: 'Tab', code: 'Tab' },
          { key: 'Cancel', code: 'Pause', ctrlKey: true }, { key: 'ArrowRight', code: 'ArrowRight' },
        ];
        const stage = document.getElementById('stage');
        return cases.map((init) => {
          const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
          stage.dispatchEvent(event);
          return `${init.ctrlKey ? 'Ctrl+' : ''}${init.altKey ? 'Alt+' : ''}${init.metaKey ? 'Meta+' : ''}${init.code}: ${event.defaultPrevented}`;
        });
      });
      assert.deepEqual(taken, ['Ctrl+KeyR: false', 'Ctrl+KeyL: false', 'Alt+ArrowLeft: false', 'Meta+KeyC: false',
                               'F5: false', 'F11: false', 'Tab: false', 'Ctrl+Pause: true', 'ArrowRight: true']);
    } finally {
      await page.close();
    }
  });

  test("mirrors the picture's words as text for screen readers", async () => {
    const { page } = await openPage();
    try {
      await page.waitForFunction(() => document.getElementById('screen-text').children.length > 0);
      const lines = await page.$$eval('#screen-text p', (paragraphs) => paragraphs.map((p) => p.textContent));
      for (const words of ['Harmonimeter 2.1', '1. About HM 2.1', '2. Tune your guitar', '3. Exit to DOS', 'Enter your selection?']) {
        assert.ok(lines.some((line) => line.includes(words)), `"${words}" is not among ${JSON.stringify(lines)}`);
      }
    } finally {
      await page.close();
    }
  });

  // A phone, upright and on its side: everything on the first screenful, and each touch key works.
  const kPhones = [
    { name: 'portrait 360x640', width: 360, height: 640 },
    { name: 'portrait 390x844', width: 390, height: 844 },
    { name: 'landscape 640x360', width: 640, height: 360 },
    { name: 'landscape 844x390', width: 844, height: 390 },
  ];
  for (const phone of kPhones) {
    test(`on a phone, ${phone.name}, shows the whole picture and every touch key, and each key works`, async () => {
      const typed = await runHeadless(binary, '1,text=234567,snap=typed,enter,snap=menu');
      const { page } = await openPage('', { viewport: { width: phone.width, height: phone.height, deviceScaleFactor: 2,
                                                        isMobile: true, hasTouch: true } });
      try {
        const layout = await page.evaluate(() => {
          const box = (element) => {
            const r = element.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
          };
          const scroller = document.scrollingElement;
          return {
            viewport: { width: window.innerWidth, height: window.innerHeight },
            scroll: { width: scroller.scrollWidth, height: scroller.scrollHeight },
            picture: box(document.getElementById('screen')),
            keys: [...document.querySelectorAll('#touch-keys button[data-key]')].map((b) => ({ key: b.dataset.key, ...box(b) })),
          };
        });
        assert.ok(layout.scroll.width <= layout.viewport.width && layout.scroll.height <= layout.viewport.height,
                  `the page scrolls: ${JSON.stringify(layout.scroll)} in ${JSON.stringify(layout.viewport)}`);
        const inside = (b) => b.left >= 0 && b.top >= 0 && b.right <= layout.viewport.width && b.bottom <= layout.viewport.height &&
                              b.right > b.left && b.bottom > b.top;
        assert.ok(inside(layout.picture), `the picture at ${JSON.stringify(layout.picture)}`);
        assert.deepEqual(layout.keys.map((k) => k.key), ['1', '2', '3', '4', '5', '6', '7', 'Enter']);
        for (const key of layout.keys) assert.ok(inside(key), `key ${key.key} at ${JSON.stringify(key)}`);
        // Key 1 (the first touch also starts the sound), then 2-7 typed, then Enter.
        await untilNextKeyWait(page, () => page.tap('#touch-keys button[data-key="1"]'));
        for (const key of ['2', '3', '4', '5', '6', '7']) {
          await untilNextKeyWait(page, () => page.tap(`#touch-keys button[data-key="${key}"]`));
        }
        assertSamePicture(await shownPicture(page), typed.snaps.typed, '2-7 typed on the About screen');
        await untilNextKeyWait(page, () => page.tap('#touch-keys button[data-key="Enter"]'));
        assertSamePicture(await shownPicture(page), typed.snaps.menu, 'the menu after Enter');
        assert.deepEqual(await lowContrastTexts(page), []);
      } finally {
        await page.close();
      }
    });
  }

  test('full screen holds the picture and the touch row together', async () => {
    const { page } = await openPage('', { viewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true,
                                                      hasTouch: true } });
    try {
      await page.tap('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
      const outside = await page.evaluate(() => [document.getElementById('screen'), ...document.querySelectorAll('#touch-keys button')]
        .map((element) => element.getBoundingClientRect())
        .filter((b) => b.width === 0 || b.left < 0 || b.top < 0 || b.right > innerWidth || b.bottom > innerHeight).length);
      assert.equal(outside, 0);
      // The button's word follows the fullscreenchange event, which comes after the element is set.
      await page.waitForFunction(() => document.getElementById('fullscreen').textContent === 'Leave full screen',
                                 { timeout: 5000 });
    } finally {
      await page.close();
    }
  });

  test('keeps a choice made on the page, writes it into the address, and lets the address win', async () => {
    const dropD = (await runHeadless(binary, '2,snap=shown', ['--tuning', 'drop-d'])).snaps.shown;
    const standard = (await runHeadless(binary, '2,snap=shown')).snaps.shown;
    const { page } = await openPage();
    try {
      await page.click('#choices-panel summary');
      assert.deepEqual(await lowContrastTexts(page), []);
      await untilNextKeyWait(page, () => page.select('#choices select[name="tuning-preset"]', 'drop-d'));  // the tuner starts again
      assert.match(await page.evaluate(() => location.search), /tuning=drop-d/);
      await page.focus('#stage');
      await press(page, '2');
      assertSamePicture(await shownPicture(page), dropD, 'the tuning screen after drop-d was chosen');
      // Kept: a new page without the address's choice has it.
      await page.goto(server.url);
      await page.waitForFunction(() => window.harmonimeter?.waiting === 'key');
      assert.equal(await page.$eval('#choices select[name="tuning-preset"]', (e) => e.value), 'drop-d');
      await press(page, '2');
      assertSamePicture(await shownPicture(page), dropD, 'the kept drop-d');
      // The address wins, and what it says is not kept.
      await page.goto(`${server.url}?tuning=standard`);
      await page.waitForFunction(() => window.harmonimeter?.waiting === 'key');
      await press(page, '2');
      assertSamePicture(await shownPicture(page), standard, 'standard from the address');
      assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('harmonimeter-choices')).tuning), 'drop-d');
    } finally {
      await page.evaluate(() => localStorage.clear());
      await page.close();
    }
  });

  // Refused values: said on the page in the program's words, and the default used.
  const kRefused = [
    { name: 'an A4 out of range in the address', query: '?a4=9999',
      says: 'harmonimeter: the address: a4: "9999" is outside 390 to 500 Hz; the default is used' },
    { name: 'an unknown tuning in the address', query: '?tuning=banana',
      says: /^harmonimeter: the address: tuning: "banana" is not a tuning: .*; the default is used$/ },
    { name: 'a volume kept in storage that is no number', stored: { volume: 'loud' },
      says: 'harmonimeter: saved settings: volume: "loud" is not a whole number from 0 to 100; the default is used' },
    { name: 'an A4 typed into the bar', typed: { a4: '9999' },
      says: 'harmonimeter: a4: "9999" is outside 390 to 500 Hz' },
  ];
  for (const row of kRefused) {
    test(`refuses ${row.name} with the program's message`, async () => {
      const standard = (await runHeadless(binary, '2,snap=shown')).snaps.shown;
      const beforeLoad = row.stored ? (p) => p.evaluateOnNewDocument((kept) => {
        if (!sessionStorage.getItem('seeded')) {
          localStorage.setItem('harmonimeter-choices', kept);
          sessionStorage.setItem('seeded', '1');
        }
      }, JSON.stringify(row.stored)) : null;
      const { page } = await openPage(row.query || '', { beforeLoad });
      try {
        if (row.typed) {
          await page.click('#choices-panel summary');
          const [name, value] = Object.entries(row.typed)[0];
          await page.$eval(`#choices input[name="${name}"]`, (input, text) => {
            input.value = text;
            input.dispatchEvent(new Event('change', { bubbles: true }));
          }, value);
          assert.equal(await page.evaluate(() => localStorage.getItem('harmonimeter-choices')), null, 'nothing kept');
          assert.equal(await page.evaluate(() => location.search), '');
        }
        const said = await page.$eval('#choice-messages', (e) => e.textContent);
        if (row.says instanceof RegExp) assert.match(said, row.says);
        else assert.equal(said, row.says);
        await page.focus('#stage');
        await press(page, '2');
        assertSamePicture(await shownPicture(page), standard, 'the defaults in use');
      } finally {
        await page.evaluate(() => localStorage.clear());
        await page.close();
      }
    });
  }

  // Faults: said on the page in plain words; the controls then do nothing, and throw nothing.
  const kFaults = [
    { name: 'a missing .wasm', change: (name, body) => (name === 'harmonimeter.wasm' ? null : body),
      says: /harmonimeter\.wasm is missing or damaged/ },
    { name: 'a damaged .wasm', change: (name, body) => (name === 'harmonimeter.wasm' ? body.subarray(0, 4096) : body),
      says: /harmonimeter\.wasm is missing or damaged/ },
    { name: 'a missing harmonimeter.js', change: (name, body) => (name === 'harmonimeter.js' ? null : body),
      says: /harmonimeter\.js is missing or damaged/ },
  ];
  for (const fault of kFaults) {
    test(`says so in plain words for ${fault.name}`, async () => {
      const broken = await serveFolder(resolve(site), fault.change);
      const page = await browser.newPage();
      const thrown = [];
      page.on('pageerror', (error) => thrown.push(error.message));
      try {
        await page.goto(broken.url);
        await page.waitForFunction(() => window.harmonimeter?.fault != null);
        assert.match(await page.$eval('#status', (e) => e.textContent), fault.says);
        for (let i = 0; i < 3; ++i) {
          await page.keyboard.press('2');
          await page.click('#fullscreen');
        }
        assert.deepEqual(thrown, []);
        assert.deepEqual(await lowContrastTexts(page), []);
      } finally {
        await page.close();
        await broken.close();
      }
    });
  }

  test('without Web Audio says there is no sound and goes on silently', async () => {
    const { page, problems } = await openPage('', { beforeLoad: (p) => p.evaluateOnNewDocument(() => { delete window.AudioContext; }) });
    try {
      for (let i = 0; i < 2; ++i) await press(page, i === 0 ? '2' : '1', i === 0 ? 'key' : 'sound');
      assert.equal(await page.evaluate(() => window.harmonimeter.audio), 'unavailable');
      assert.match(await page.$eval('#status', (e) => e.textContent), /no sound/);
      // The note keeps its time on the page's clock, and the program comes back to its prompt.
      await page.waitForFunction(() => window.harmonimeter.waiting === 'key', { timeout: 10_000 });
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

  test('has the web basics: a description, an icon, a manifest, a message without JavaScript', async () => {
    const { page } = await openPage();
    try {
      const basics = await page.evaluate(async () => {
        const manifestLink = document.querySelector('link[rel="manifest"]');
        const manifest = await (await fetch(manifestLink.href)).json();
        const icon = await fetch(new URL(manifest.icons[0].src, manifestLink.href));
        return {
          description: document.querySelector('meta[name="description"]')?.content || '',
          icon: document.querySelector('link[rel="icon"]')?.getAttribute('href'),
          noscript: document.querySelector('noscript')?.textContent || '',
          manifest: { name: manifest.name, start: manifest.start_url, display: manifest.display, sizes: manifest.icons[0].sizes },
          iconType: icon.headers.get('content-type'),
        };
      });
      assert.ok(basics.description.includes('guitar tuner'));
      assert.equal(basics.icon, 'icon-256.png');
      assert.match(basics.noscript, /needs JavaScript/);
      assert.deepEqual(basics.manifest, { name: 'Harmonimeter', start: './', display: 'standalone', sizes: '256x256' });
      assert.equal(basics.iconType, 'image/png');
    } finally {
      await page.close();
    }
    // The page's icon is the program's own, as the desktop build draws it (when that build made it).
    const desktopIcon = join(dirname(resolve(binary)), 'desktop/icons/256x256/io.github.harmonimeter.Harmonimeter.png');
    if (existsSync(desktopIcon)) {
      const ours = decodePng(readFileSync(join(resolve(site), 'icon-256.png')));
      const theirs = decodePng(readFileSync(desktopIcon));
      assert.deepEqual([ours.width, ours.height, ours.channels], [theirs.width, theirs.height, theirs.channels]);
      assert.ok(Buffer.from(ours.pixels).equals(Buffer.from(theirs.pixels)), 'web/icon-256.png is not the icon the program draws');
    }
  });

  test('opens offline once loaded, and a new build replaces the kept files on the next online load', async () => {
    let newBuild = false;
    const own = await serveFolder(resolve(site), (name, body) =>
      (newBuild && name === 'sw.js' ? Buffer.from(body.toString().replace(/harmonimeter-[0-9a-f]+/, 'harmonimeter-0123456789abcdef')) : body));
    const page = await browser.newPage();
    const atMenu = () => page.waitForFunction(() => window.harmonimeter?.waiting === 'key' && window.harmonimeter.firstPictureMs !== null);
    const kept = () => page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('harmonimeter-')));
    try {
      await page.goto(own.url);
      await atMenu();
      await page.evaluate(() => navigator.serviceWorker.ready);
      const [first] = await kept();
      assert.match(first, /^harmonimeter-[0-9a-f]{16}$/);
      newBuild = true;
      await page.reload();
      await atMenu();
      await page.waitForFunction(async () => JSON.stringify((await caches.keys()).filter((n) => n.startsWith('harmonimeter-'))) ===
                                             '["harmonimeter-0123456789abcdef"]', { polling: 200, timeout: 15_000 });
      await own.close();  // offline: the site is gone
      await page.reload();
      await atMenu();
      assert.match(await page.$eval('#status', (e) => e.textContent), /Press a key/);
    } finally {
      await page.close();
      await own.close().catch(() => {});
    }
  });
});

// ---- Listening ---------------------------------------------------------------------------

// The --print lines' stable readings in runs of one note: [{ note, cents: [...] }].
function noteRuns(lines) {
  const runs = [];
  for (const line of lines) {
    const [, , note, cents] = line.trim().split(' ');
    if (note === '-') continue;
    if (runs.length === 0 || runs.at(-1).note !== note) runs.push({ note, cents: [] });
    runs.at(-1).cents.push(Number(cents));
  }
  return runs;
}
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
function execute(command, args) {
  return new Promise((done, fail) => {
    execFile(command, args, { timeout: 60_000, maxBuffer: 1 << 24 }, (error, stdout, stderr) =>
      (error ? fail(new Error(`${command} ${args.join(' ')}: ${stderr || error.message}`)) : done(stdout)));
  });
}

describe('the page listening', () => {
  // Steady and plucked notes of standard tuning, E2 A2 D3 G3 (sox) and B3 (the
  // program's own tone, a square wave), 0.3 s apart; and A2 exactly on its target.
  const kNotes = ['E2', 'A2', 'D3', 'G3', 'B3'];
  let folder;
  let notesWav;
  let onTargetWav;
  let listenBrowser;
  let listenProfile;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'hm-page-listen-'));
    const part = (name) => join(folder, `${name}.wav`);
    const sox = (name, ...synth) => execute('sox', ['-n', '-r', '48000', '-b', '16', '-c', '1', part(name), ...synth]);
    await Promise.all([
      sox('e2', 'synth', '1.0', 'sine', '82.40689', 'vol', '0.5'),
      sox('a2', 'synth', '1.2', 'pluck', '110', 'vol', '0.6'),
      sox('d3', 'synth', '1.0', 'sine', '146.8324', 'vol', '0.5'),
      sox('g3', 'synth', '1.2', 'pluck', '195.9977', 'vol', '0.6'),
      sox('gap', 'trim', '0', '0.3'),
      sox('on-target', 'synth', '1.0', 'sine', '110', 'vol', '0.5'),
      execute(binary, ['--no-settings', 'play', '--pitch', 'equal', '--wav', part('b3'), 't120 l2 o1 b']),
    ]);
    notesWav = part('notes');
    onTargetWav = part('on-target');
    await execute('sox', [...['e2', 'gap', 'a2', 'gap', 'd3', 'gap', 'g3', 'gap', 'b3', 'gap', 'gap'].map(part), notesWav]);
    const flags = chromiumArguments();
    listenProfile = flags.profile;
    listenBrowser = await puppeteer.launch({
      executablePath: findChromium(), headless: true, ignoreDefaultArgs: true,
      args: [...flags.args, '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
             `--use-file-for-fake-audio-capture=${notesWav}%noloop`, '--autoplay-policy=no-user-gesture-required',
             // A name for this machine that is not a secure context (127.0.0.1 and localhost are).
             '--host-resolver-rules=MAP harmonimeter.test 127.0.0.1'] });
  });

  after(async () => {
    await listenBrowser?.close();
    if (listenProfile) rmSync(listenProfile, { recursive: true, force: true });
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  async function openListening() {
    const page = await listenBrowser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.setViewport({ width: 1600, height: 1300, deviceScaleFactor: 1 });
    await page.goto(`${server.url}?mode=listen`);
    await page.waitForFunction(() => window.harmonimeter?.waiting === 'input' && window.harmonimeter.firstPictureMs !== null);
    return { page, problems };
  }

  // Where each run of stable readings of one note begins, in seconds of input.
  function onsets(lines) {
    const found = [];
    let previous = '-';
    for (const line of lines) {
      const [time, , note] = line.trim().split(' ');
      if (note !== '-' && note !== previous) found.push(Number(time));
      if (note !== '-') previous = note;
    }
    return found;
  }

  test("hears the microphone as the native listener hears the file, note by note", async () => {
    const native = (await execute(binary, ['--no-settings', 'listen', '--headless', '--input-wav', notesWav, '--print']))
      .trim().split('\n');
    const nativeRuns = noteRuns(native);
    assert.deepEqual(nativeRuns.map((run) => run.note), kNotes);
    // Chromium's fake capture device plays the file on a timer: on a busy
    // machine a late timer inserts silence or skips a chunk, which moves the
    // later notes' onsets against the earlier ones. Such a capture is taken
    // again (twice at most); in a clean one every onset from the second on is
    // as far from the second as in the native listener's reading, within a
    // step and a half (the capture may begin a little before the file).
    let readings;
    for (let attempt = 1; ; ++attempt) {
      const { page, problems } = await openListening();
      try {
        await page.keyboard.press('Shift');  // the first key starts the sound and the microphone
        // The whole file, and a second of the silence after it.
        await page.waitForFunction((count) => window.harmonimeter.readings().length >= count, { timeout: 30_000, polling: 200 },
                                   native.length + 100);
        readings = await page.evaluate(() => window.harmonimeter.readings());
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
      const heard = onsets(readings);
      const expected = onsets(native);
      const clean = heard.length === expected.length &&
                    heard.every((time, i) => i < 1 || Math.abs((time - heard[1]) - (expected[i] - expected[1])) <= 0.015);
      if (clean || attempt === 3) break;
      console.log(`the fake capture device moved the notes (onsets ${heard.join(' ')}, in the file ${expected.join(' ')}): again`);
    }
    assert.match(readings[0], /^0\.010 /);
    const runs = noteRuns(readings);
    // The right note every time (nothing else heard between them), and its median within 0.05 cent.
    assert.deepEqual(runs.map((run) => run.note), kNotes, readings.filter((line) => !line.endsWith(' - - -')).join('\n'));
    runs.forEach((run, i) => {
      const difference = median(run.cents) - median(nativeRuns[i].cents);
      assert.ok(Math.abs(difference) <= 0.05, `${run.note}: the page reads ${median(run.cents)} cents, natively ${median(nativeRuns[i].cents)}`);
    });
  });

  test("shows the native listening screen for a tone on its target, and sounds a string's target (virtual time, the same file)", async () => {
    const script = 'wait=300,5,wait=500,snap=shown,?,wait=50,snap=help';
    const { page } = await openListening();
    try {
      const expected = await runHeadless(binary, script, ['listen', '--input-wav', onTargetWav]);
      assert.equal(expected.status, 0, expected.stderr);
      const samples = Array.from(readWav(readFileSync(onTargetWav)));
      const [sound, snaps] = await page.evaluate((keys, input) => {
        const rendered = window.harmonimeter.renderKeys(keys, { samples: input, rate: 48000 });
        const taken = window.harmonimeter.snaps();
        return [Array.from(rendered),
                Object.fromEntries(Object.entries(taken).map(([name, snap]) => [name, [Array.from(snap.picture), Array.from(snap.palette)]]))];
      }, script, samples);
      // Key 5 sounds A2's target as natively, sample for sample.
      assert.equal(sound.length, expected.samples.length);
      assert.ok(sound.some((sample) => sample !== 0), 'key 5 sounds nothing');
      assert.ok(Buffer.from(Int16Array.from(sound).buffer).equals(Buffer.from(expected.samples.buffer)), 'the sound differs from the native');
      const level = (value, twoThirds, oneThird) => ((value >> twoThirds) & 1) * 170 + ((value >> oneThird) & 1) * 85;
      for (const name of ['shown', 'help']) {
        const [picture, palette] = snaps[name];
        const rgb = new Uint8Array(kWidth * kHeight * 3);
        picture.forEach((colour, i) => {
          const value = palette[colour];
          rgb.set([level(value, 2, 5), level(value, 1, 4), level(value, 0, 3)], i * 3);
        });
        assertSamePicture(rgb, expected.snaps[name], `the listening screen (${name})`);
      }
    } finally {
      await page.close();
    }
  });

  test('keeps a tuning and an A4 changed with the listening keys, and shows them in the bar', async () => {
    const { page, problems } = await openListening();
    try {
      await page.evaluate(() => localStorage.clear());
      await page.keyboard.press('Shift');  // the microphone: the listener reads its blocks and the keys between them
      await page.keyboard.press('t');
      await page.keyboard.press('+');
      await page.waitForFunction(() => new URL(location.href).searchParams.get('a4') === '441.0');
      const shown = await page.evaluate(() => ({
        address: Object.fromEntries(new URL(location.href).searchParams),
        kept: JSON.parse(localStorage.getItem('harmonimeter-choices')),
        bar: { tuning: document.querySelector('[name="tuning-preset"]').value, a4: document.querySelector('[name="a4"]').value,
               pitch: document.querySelector('[name="pitch"]').value, mode: document.querySelector('[name="mode"]').value },
      }));
      assert.deepEqual(shown.address, { mode: 'listen', tuning: 'drop-d', pitch: 'equal', a4: '441.0' });
      assert.deepEqual(shown.kept, { tuning: 'drop-d', pitch: 'equal', a4: '441.0' });
      assert.deepEqual(shown.bar, { tuning: 'drop-d', a4: '441.0', pitch: 'equal', mode: 'listen' });
      assert.deepEqual(problems, []);
    } finally {
      await page.evaluate(() => localStorage.clear()).catch(() => {});  // the next pages start afresh
      await page.close();
    }
  });

  test('says plainly what to do when the microphone is refused', async () => {
    // The test's own browser has no one to allow the microphone: it is refused.
    const page = await browser.newPage();
    try {
      await page.goto(`${server.url}?mode=listen`);
      await page.waitForFunction(() => window.harmonimeter?.waiting === 'input');
      await page.keyboard.press('Shift');
      await page.waitForFunction(() => window.harmonimeter.waiting === 'key', { timeout: 10_000 });
      const status = await page.$eval('#status', (element) => element.textContent);
      assert.match(status, /^(The microphone was refused: allow this page to use it|No microphone could be opened: connect one)/);
      // The listening screen says it too, and ends with the next key.
      const screen = await page.$eval('#screen-text', (element) => element.textContent);
      assert.match(screen, /microphone/);
      assert.match(screen, /Press any key to end/);
      await page.keyboard.press('x');
      await page.waitForFunction(() => window.harmonimeter.status !== null);
      assert.equal(await page.evaluate(() => window.harmonimeter.status), 1);
    } finally {
      await page.close();
    }
  });

  test('says that listening needs a secure page, at once, where the page is not one', async () => {
    const page = await listenBrowser.newPage();
    try {
      await page.goto(`${server.url.replace('127.0.0.1', 'harmonimeter.test')}?mode=listen`);
      assert.equal(await page.evaluate(() => window.isSecureContext), false);
      await page.waitForFunction(() => window.harmonimeter?.waiting === 'key' && window.harmonimeter.firstPictureMs !== null);
      assert.match(await page.$eval('#status', (element) => element.textContent),
                   /^Listening needs the microphone, which browsers give only to a secure page: open it over HTTPS, or on this machine as http:\/\/localhost\//);
      assert.match(await page.$eval('#screen-text', (element) => element.textContent), /only to a secure.*HTTPS.*Press any key to end/s);
    } finally {
      await page.close();
    }
  });

  for (const phone of [{ width: 360, height: 640 }, { width: 844, height: 390 }]) {
    test(`carries the listening keys in its touch row, every one inside a ${phone.width}x${phone.height} phone's screen`, async () => {
      const page = await browser.newPage();
      try {
        await page.setViewport({ ...phone, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
        await page.goto(`${server.url}?mode=listen`);
        await page.waitForFunction(() => window.harmonimeter?.waiting === 'input' && window.harmonimeter.firstPictureMs !== null);
        const layout = await page.evaluate(() => {
          const box = (element) => {
            const r = element.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
          };
          return {
            viewport: { width: window.innerWidth, height: window.innerHeight },
            picture: box(document.getElementById('screen')),
            keys: [...document.querySelectorAll('#touch-keys button[data-key]')].map((b) => ({ key: b.dataset.key, ...box(b) })),
          };
        });
        const inside = (b) => b.left >= 0 && b.top >= 0 && b.right <= layout.viewport.width && b.bottom <= layout.viewport.height &&
                              b.right > b.left && b.bottom > b.top;
        assert.ok(inside(layout.picture), `the picture at ${JSON.stringify(layout.picture)}`);
        assert.deepEqual(layout.keys.map((k) => k.key), ['1', '2', '3', '4', '5', '6', 't', 'T', '+', '-', '>', '<', 'c', 's', 'h', '?', 'q']);
        for (const key of layout.keys) assert.ok(inside(key), `key ${key.key} at ${JSON.stringify(key)}`);
      } finally {
        await page.close();
      }
    });
  }

  test('listens with a tuning the tuning screen cannot sound (eight strings, a key for each)', async () => {
    const page = await browser.newPage();
    try {
      await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await page.goto(`${server.url}?mode=listen&tuning=eight-string`);
      await page.waitForFunction(() => window.harmonimeter?.waiting === 'input' && window.harmonimeter.firstPictureMs !== null);
      const keys = await page.$$eval('#touch-keys button[data-key]', (buttons) => buttons.map((b) => b.dataset.key));
      assert.deepEqual(keys.slice(0, 9), ['1', '2', '3', '4', '5', '6', '7', '8', 't']);
    } finally {
      await page.close();
    }
  });
});
