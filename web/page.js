// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program: it draws the pictures the program shows, passes
// the keyboard's (and the touch row's) keys in, plays the sound, and offers
// window.harmonimeter to tests. The program itself is harmonimeter.js/.wasm
// (hosts/browser/); its waits sleep without blocking this page.
'use strict';

(() => {
  const kWidth = 640;
  const kHeight = 350;
  const kBorderShare = 25;           // the picture takes 24/25 of the 4:3 area, the border the rest
  const kAudioFrames = 1024;         // a ScriptProcessorNode buffer: 21 ms at 48 kHz
  const kTimerMs = 5;                // the silent clock's period before the sound is started
  const kMaxRenderFrames = 4096;     // the most one render call hands out
  const kRecordSeconds = 300;        // samples() keeps the first five minutes

  const canvas = document.getElementById('screen');
  const terminal = document.getElementById('terminal');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const soundButton = document.getElementById('sound');

  let module = null;
  let sampleRate = 48000;            // the program's (hm_sample_rate), as the headless host's default
  let pictureDirty = false;
  let lastError = null;              // the last line the program wrote to standard error
  let frameRequested = false;
  const picture = new Uint8Array(kWidth * kHeight);
  const palette = new Uint8Array(17);

  // ---- What window.harmonimeter offers ------------------------------------------
  const recording = { chunks: [], length: 0 };
  const api = {
    status: null,              // null while the program runs, then its exit status
    firstPictureMs: null,      // the page's start (navigation) to the first picture drawn
    waiting: null,             // what the program sleeps on: 'key', 'sound', or null while it runs
    keyWaits: 0,               // how often it has begun to wait for a key with none typed ahead
    audio: 'locked',           // 'locked' until a press starts the sound, then 'running' (or 'unavailable')
    audioWork: { frames: 0, milliseconds: 0 },  // time spent rendering sound in the audio callback
    picture: () => picture.slice(),
    palette: () => palette.slice(),
    samples: () => {
      const all = new Int16Array(recording.length);
      let at = 0;
      for (const chunk of recording.chunks) {
        all.set(chunk, at);
        at += chunk.length;
      }
      return all;
    },
    // The headless key script run in virtual time inside the page: its samples,
    // as the headless host's WAV file has them for the same script.
    renderKeys: (script) => {
      const count = withString(String(script), (text) => module._hm_run_key_script(text));
      if (count < 0) throw new Error(module.UTF8ToString(module._hm_script_error()));
      const at = module._hm_script_samples() >> 1;
      return module.HEAP16.slice(at, at + count);
    },
  };
  let resolveReady;
  api.ready = new Promise((resolve) => { resolveReady = resolve; });
  window.harmonimeter = api;

  // Calls into the program pass strings through memory of their own. (Not ccall:
  // while the program sleeps, this emscripten's ccall takes every call for an
  // asynchronous one and would steal the program's own completion.)
  function withString(text, use) {
    const size = module.lengthBytesUTF8(text) + 1;
    const at = module._malloc(size);
    try {
      module.stringToUTF8(text, at, size);
      return use(at);
    } finally {
      module._free(at);
    }
  }

  // ---- Picture ------------------------------------------------------------------
  // The shown colour of a 6-bit colour value: bit 0 blue 2/3, bit 1 green 2/3,
  // bit 2 red 2/3, bit 3 blue 1/3, bit 4 green 1/3, bit 5 red 1/3.
  function shownColour(value) {
    const level = (twoThirds, oneThird) => ((value >> twoThirds) & 1) * 170 + ((value >> oneThird) & 1) * 85;
    return [level(2, 5), level(1, 4), level(0, 3)];
  }

  const base = document.createElement('canvas');  // the picture at 640x350
  base.width = kWidth;
  base.height = kHeight;
  const baseContext = base.getContext('2d');
  const baseImage = baseContext.createImageData(kWidth, kHeight);
  const scaled = document.createElement('canvas');  // each pixel repeated a whole number of times
  const scaledContext = scaled.getContext('2d');
  const context = canvas.getContext('2d');

  function paintBase() {
    const colours = [];
    for (let i = 0; i < 16; ++i) colours.push(shownColour(palette[i]));
    const data = baseImage.data;
    for (let i = 0, j = 0; i < picture.length; ++i, j += 4) {
      const colour = colours[picture[i] & 15];
      data[j] = colour[0];
      data[j + 1] = colour[1];
      data[j + 2] = colour[2];
      data[j + 3] = 255;
    }
    baseContext.putImageData(baseImage, 0, 0);
  }

  // The canvas covers the largest 4:3 area the stage holds, in device pixels.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.min(stage.clientWidth, stage.clientHeight * 4 / 3);
    const height = width * 3 / 4;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    const deviceWidth = Math.max(1, Math.round(width * ratio));
    const deviceHeight = Math.max(1, Math.round(height * ratio));
    if (canvas.width !== deviceWidth || canvas.height !== deviceHeight) {
      canvas.width = deviceWidth;
      canvas.height = deviceHeight;
      return true;
    }
    return false;
  }

  // Sharp scaling: each picture pixel repeated the largest whole number of times
  // that fits (at least once) across and down, then that smoothed onto the area.
  function draw() {
    frameRequested = false;
    if (pictureDirty) paintBase();
    pictureDirty = false;
    const areaWidth = canvas.width;
    const areaHeight = canvas.height;
    const x = areaWidth / (2 * kBorderShare);
    const y = areaHeight / (2 * kBorderShare);
    const width = areaWidth * (kBorderShare - 1) / kBorderShare;
    const height = areaHeight * (kBorderShare - 1) / kBorderShare;
    const across = Math.max(1, Math.floor(width / kWidth));
    const down = Math.max(1, Math.floor(height / kHeight));
    if (scaled.width !== kWidth * across || scaled.height !== kHeight * down) {
      scaled.width = kWidth * across;
      scaled.height = kHeight * down;
    }
    scaledContext.imageSmoothingEnabled = false;
    scaledContext.drawImage(base, 0, 0, scaled.width, scaled.height);
    const border = shownColour(palette[16]);
    context.fillStyle = `rgb(${border[0]},${border[1]},${border[2]})`;
    context.fillRect(0, 0, areaWidth, areaHeight);
    context.imageSmoothingEnabled = true;
    context.drawImage(scaled, x, y, width, height);
    if (api.firstPictureMs === null) api.firstPictureMs = performance.now();
  }

  function requestDraw() {
    if (!frameRequested) {
      frameRequested = true;
      requestAnimationFrame(draw);
    }
  }

  new ResizeObserver(() => {
    if (!canvas.hidden && fitCanvas()) requestDraw();
  }).observe(stage);

  // ---- The program's calls out (hosts/browser/BrowserHost.cpp) ---------------------
  const hostPage = {
    showPicture() {
      const at = module._hm_picture();
      picture.set(module.HEAPU8.subarray(at, at + picture.length));
      const paletteAt = module._hm_palette();
      palette.set(module.HEAPU8.subarray(paletteAt, paletteAt + palette.length));
      pictureDirty = true;
      requestDraw();
    },
    setGraphics(graphics) {
      canvas.hidden = !graphics;
      terminal.hidden = graphics;
      if (graphics) fitCanvas();
    },
    waiting(reason) {
      api.waiting = reason === 1 || reason === 3 ? 'key' : reason === 2 ? 'sound' : null;
      if (reason === 1) ++api.keyWaits;
    },
    writeText(text) { terminal.textContent += text; },
    // Standard error: the browser's console, and the page's text too (there is
    // no terminal behind the page to keep it once the picture is gone).
    writeError(line) {
      console.error(line);
      terminal.textContent += `${line}\n`;
      lastError = line;
    },
  };

  // ---- Sound ----------------------------------------------------------------------
  function record(at, frames) {
    const limit = sampleRate * kRecordSeconds;
    if (recording.length >= limit) return;
    const count = Math.min(frames, limit - recording.length);
    recording.chunks.push(module.HEAP16.slice(at >> 1, (at >> 1) + count));
    recording.length += count;
  }

  // frames samples from the program's sound, recorded; the floats' place in memory.
  function render(frames) {
    const floats = module._hm_render(frames);
    record(module._hm_rendered_int16(), frames);
    return floats;
  }

  // Before the sound is started (or when there is none): the ticks still run, on
  // the page's clock, on absolute deadlines (a late timer catches up).
  const silentClock = { timer: null, start: 0, rendered: 0 };
  function startSilentClock() {
    silentClock.start = performance.now();
    silentClock.rendered = 0;
    silentClock.timer = setInterval(() => {
      const due = Math.floor((performance.now() - silentClock.start) * sampleRate / 1000);
      while (silentClock.rendered < due) {
        const frames = Math.min(kMaxRenderFrames, due - silentClock.rendered);
        render(frames);
        silentClock.rendered += frames;
      }
    }, kTimerMs);
  }
  function stopSilentClock() {
    clearInterval(silentClock.timer);
    silentClock.timer = null;
  }

  // Web Audio, from the first press on. A ScriptProcessorNode runs on this page's
  // thread, where the program and its engine are, so the callback renders
  // straight from the engine with no shared memory and no locks.
  let audioContext = null;
  let soundStarted;
  const soundStart = new Promise((resolve) => { soundStarted = resolve; });
  function startSound() {
    if (api.audio !== 'locked') return;
    soundStarted();
    soundButton.hidden = true;
    statusLine.textContent = '';
    try {
      audioContext = new AudioContext({ sampleRate: sampleRate, latencyHint: 'interactive' });
    } catch (error) {
      console.warn(`harmonimeter: no sound (${error.message}); notes keep their timing`);
      api.audio = 'unavailable';
      return;
    }
    const node = audioContext.createScriptProcessor(kAudioFrames, 0, 1);
    node.onaudioprocess = (event) => {
      if (silentClock.timer !== null) stopSilentClock();  // the stream goes on where the clock stopped
      const out = event.outputBuffer.getChannelData(0);
      const began = performance.now();
      for (let done = 0; done < out.length; done += kMaxRenderFrames) {
        const frames = Math.min(kMaxRenderFrames, out.length - done);
        const at = render(frames) >> 2;
        out.set(module.HEAPF32.subarray(at, at + frames), done);
      }
      api.audioWork.milliseconds += performance.now() - began;
      api.audioWork.frames += out.length;
    };
    node.connect(audioContext.destination);
    audioContext.resume();
    api.audio = 'running';
  }

  // ---- Keys -----------------------------------------------------------------------
  // Sends one key to the program; the first press only starts the sound.
  function pressKey(key, code, modifiers) {
    if (api.audio === 'locked') {
      startSound();
      return true;
    }
    if (api.status !== null) return false;
    const result = withString(key, (keyText) => withString(code, (codeText) => module._hm_key_down(keyText, codeText, modifiers)));
    if (result === 2) toggleFullscreen();
    return result !== 0;
  }

  window.addEventListener('keydown', (event) => {
    if (!module || event.isComposing) return;
    const modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) |
                      (event.getModifierState('AltGraph') ? 4 : 0) | (event.shiftKey ? 8 : 0);
    if (pressKey(event.key, event.code, modifiers)) event.preventDefault();
  });

  for (const button of document.querySelectorAll('#touch-keys button')) {
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (module) pressKey(button.dataset.key, '', 0);
    });
  }
  window.addEventListener('touchstart', () => document.body.classList.add('touched'), { once: true, passive: true });

  soundButton.addEventListener('click', () => startSound());

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch((error) => console.warn(`harmonimeter: no full screen (${error.message})`));
    }
  }
  document.getElementById('fullscreen').addEventListener('click', () => toggleFullscreen());

  // ---- Start ------------------------------------------------------------------------
  // The query string's settings, as "name=value" lines (the program warns about
  // names it does not know).
  function settingPairs() {
    const lines = [];
    for (const [name, value] of new URLSearchParams(location.search)) lines.push(`${name}=${value}`.replace(/\n/g, ' '));
    return lines.join('\n');
  }

  async function start() {
    module = await createHarmonimeter({ hmPage: hostPage });
    withString(settingPairs(), (pairs) => module._hm_configure(pairs));
    sampleRate = module._hm_sample_rate();
    if (new URLSearchParams(location.search).has('play')) {
      // Music macros to play: they wait for the press that starts the sound.
      statusLine.textContent = 'Press a key (or Start sound) to play';
      resolveReady();
      await soundStart;
    } else {
      statusLine.textContent = 'Press a key to start the sound';
    }
    startSilentClock();
    const running = module.ccall('hm_run', 'number', [], [], { async: true });
    resolveReady();
    const status = await running;
    stopSilentClock();
    if (audioContext) audioContext.close();
    api.status = status;
    const ended = `The program has ended (status ${status})${lastError ? `: ${lastError}` : '.'}`;
    statusLine.textContent = ended;
    terminal.textContent += `\n${ended}\n`;
  }

  window.addEventListener('pagehide', () => { if (module) module._hm_close(); });
  start().catch((error) => {
    statusLine.textContent = `The program could not start: ${error.message}`;
    console.error(error);
  });
})();
