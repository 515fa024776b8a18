// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program: it draws the pictures the program shows, passes
// the keyboard's (and the touch row's) keys in, plays the sound, says what goes
// wrong, and offers window.harmonimeter to tests. The program itself is
// harmonimeter.js/.wasm (hosts/browser/); its waits sleep without blocking
// this page. Nothing runs while the program waits for a key with no sound to
// make: the clocks run only while its ticks are wanted.
'use strict';

(() => {
  const kWidth = 640;
  const kHeight = 350;
  const kBorderShare = 25;           // the picture takes 24/25 of the 4:3 area, the border the rest
  const kAudioFrames = 1024;         // a ScriptProcessorNode buffer: 21 ms at 48 kHz
  const kTimerMs = 5;                // the silent clock's period (no sound, or the sound paused)
  const kMaxRenderFrames = 4096;     // the most one render call hands out
  const kRecordSeconds = 300;        // samples() keeps five minutes from its first call
  const kParkAfterMs = 1000;         // the sound idle this long: the audio context is suspended
  const kResumeGraceMs = 1000;       // a context asked to run that does not by then is paused
  const kCaptureFrames = 1024;       // the microphone's samples reach the program in blocks of this many
  const kMaxReadings = 360000;       // readings() keeps an hour of them (100 a second)

  const canvas = document.getElementById('screen');
  const terminal = document.getElementById('terminal');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const soundButton = document.getElementById('sound');
  const fullscreenButton = document.getElementById('fullscreen');
  const screenText = document.getElementById('screen-text');

  let module = null;
  let sampleRate = 48000;            // the program's (hm_sample_rate), as the headless host's default
  let pictureDirty = false;
  let lastError = null;              // the last line the program wrote to standard error
  const query = new URLSearchParams(location.search);
  // The listening tuner (mode=listen), or the reference tones (mode=tones, the default).
  // The address wins over the kept choice (start() reads them).
  let listening = false;
  const readings = [];               // the listener's --print lines
  let frameRequested = false;
  const picture = new Uint8Array(kWidth * kHeight);
  const palette = new Uint8Array(17);

  // ---- What window.harmonimeter offers ------------------------------------------
  // The sample recorder runs only once a test has asked for samples().
  const recording = { on: false, chunks: [], length: 0 };
  const api = {
    status: null,              // null while the program runs, then its exit status
    firstPictureMs: null,      // the page's start (navigation) to the first picture drawn
    waiting: null,             // what the program sleeps on: 'key', 'sound', or null while it runs
    keyWaits: 0,               // how often it has begun to wait for a key with none typed ahead
    // 'locked' until a press starts the sound, then 'running'; 'paused' while the
    // browser holds the sound back (until the next press or touch); 'unavailable'
    // without Web Audio.
    audio: 'locked',
    fault: null,               // what stopped the page, in the words it shows
    audioWork: { frames: 0, milliseconds: 0 },  // time spent rendering sound in the audio callback
    // Listening: when the first block of the microphone came, and when the
    // first reading of a note (not "-") was made (performance.now()).
    firstCaptureMs: null,
    firstNoteReadingMs: null,
    ticksWanted: () => ticksWanted(),  // whether a clock runs for the program (a note sounds or is waited for)
    picture: () => picture.slice(),
    // Every reading of the listener so far, as `listen --print` writes them.
    readings: () => readings.slice(),
    palette: () => palette.slice(),
    // Every sample rendered since the first call (which starts the recorder).
    samples: () => {
      recording.on = true;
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
    // With input ({ samples: 16-bit numbers, rate }), the listener hears it
    // as the headless host hears --input-wav; snaps() then gives the pictures
    // of the run's snap tokens.
    renderKeys: (script, input = null) => {
      if (input) {
        const at = module._hm_script_input(input.samples.length, input.rate) >> 2;
        const floats = module.HEAPF32.subarray(at, at + input.samples.length);
        for (let i = 0; i < floats.length; ++i) floats[i] = input.samples[i] / 32768;
      }
      const count = withString(String(script), (text) => module._hm_run_key_script(text));
      if (count < 0) throw new Error(module.UTF8ToString(module._hm_script_error()));
      const at = module._hm_script_samples() >> 1;
      return module.HEAP16.slice(at, at + count);
    },
    // The last renderKeys run's snap tokens: { name: { picture, palette } }.
    snaps: () => {
      const snaps = {};
      for (let i = 0; i < module._hm_script_snap_count(); ++i) {
        const at = module._hm_script_snap_picture(i);
        const paletteAt = module._hm_script_snap_palette(i);
        snaps[module.UTF8ToString(module._hm_script_snap_name(i))] = {
          picture: module.HEAPU8.slice(at, at + kWidth * kHeight),
          palette: module.HEAPU8.slice(paletteAt, paletteAt + 17),
        };
      }
      return snaps;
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
    const room = stage.getBoundingClientRect();  // fractional: clientWidth/Height round up as well
    const width = Math.floor(Math.min(room.width, room.height * 4 / 3));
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
    if (textDirty) mirrorScreenText();
  }

  // The picture's words for screen readers: its text grid read back by the
  // program (hm_screen_text), one paragraph a line that holds any.
  let textDirty = false;
  let mirrored = '';
  function mirrorScreenText() {
    textDirty = false;
    const lines = canvas.hidden ? [] : module.UTF8ToString(module._hm_screen_text()).split('\n')
      .map((line) => line.trim()).filter((line) => line !== '');
    const text = lines.join('\n');
    if (text === mirrored) return;
    mirrored = text;
    screenText.replaceChildren(...lines.map((line) => {
      const paragraph = document.createElement('p');
      paragraph.textContent = line;
      return paragraph;
    }));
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

  // ---- Messages --------------------------------------------------------------------
  // The status line: what the page is doing, or a fault in plain words.
  function say(text, { fault = false } = {}) {
    statusLine.textContent = text;
    statusLine.classList.toggle('fault', fault);
  }

  // A fault that stops the page: said once, in plain words; the controls then do nothing.
  function fail(text, detail) {
    if (api.fault !== null) return;
    api.fault = text;
    say(text, { fault: true });
    soundButton.classList.add('spent');
    if (detail) console.error(detail);
  }

  // ---- The program's calls out (hosts/browser/BrowserHost.cpp) ---------------------
  const hostPage = {
    showPicture() {
      const at = module._hm_picture();
      picture.set(module.HEAPU8.subarray(at, at + picture.length));
      const paletteAt = module._hm_palette();
      palette.set(module.HEAPU8.subarray(paletteAt, paletteAt + palette.length));
      pictureDirty = true;
      textDirty = true;
      requestDraw();
    },
    setGraphics(graphics) {
      canvas.hidden = !graphics;
      terminal.hidden = graphics;
      if (graphics) fitCanvas();
      textDirty = true;
      requestDraw();
    },
    waiting(reason) {
      api.waiting = reason === 1 || reason === 3 ? 'key' : reason === 2 ? 'sound' : reason === 4 ? 'input' : null;
      if (reason === 1) ++api.keyWaits;
      // The program is going to sleep: once it has, the clocks follow what it left to do.
      if (reason !== 0) queueMicrotask(updateClock);
    },
    writeText(text) { terminal.textContent += text; },
    // A key of the listening screen changed a choice: kept, and shown in the bar.
    choiceChanged(name, value) { choiceChangedByKey(name, value); },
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
    if (!recording.on || recording.length >= limit) return;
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

  // Whether the program wants its ticks: it waits for the tone output, or a
  // note sounds or is queued. Otherwise nothing is rendered and the sound's
  // time stands still (as the desktop's audio stream parks).
  function ticksWanted() {
    return module !== null && api.status === null && (api.waiting === 'sound' || module._hm_sound_idle() === 0);
  }

  // Without sound (before the first press, without Web Audio, while the sound
  // is paused) the ticks run on the page's clock, on absolute deadlines (a late
  // timer catches up), and only while they are wanted.
  const silentClock = { timer: null, start: 0, rendered: 0 };
  function startSilentClock() {
    if (silentClock.timer !== null) return;
    silentClock.start = performance.now();
    silentClock.rendered = 0;
    silentClock.timer = setInterval(() => {
      const due = Math.floor((performance.now() - silentClock.start) * sampleRate / 1000);
      while (silentClock.rendered < due && silentClock.timer !== null) {
        const frames = Math.min(kMaxRenderFrames, due - silentClock.rendered);
        render(frames);
        silentClock.rendered += frames;
      }
      if (!ticksWanted()) stopSilentClock();
    }, kTimerMs);
  }
  function stopSilentClock() {
    clearInterval(silentClock.timer);
    silentClock.timer = null;
  }

  // Web Audio, from the first press on. A ScriptProcessorNode runs on this page's
  // thread, where the program and its engine are, so the callback renders
  // straight from the engine with no shared memory and no locks. While the
  // sound has nothing to do for a while, the context is suspended ("parked")
  // and costs nothing; the next note resumes it.
  const sound = { context: null, parked: false, suspending: 0, parkTimer: null, resumeTimer: null };
  let soundStarted;
  const soundStart = new Promise((resolve) => { soundStarted = resolve; });

  // Which clock runs, after the program went to sleep or the sound changed.
  function updateClock() {
    if (!ticksWanted()) {
      stopSilentClock();
      if (api.audio === 'running' && !sound.parked && sound.parkTimer === null) {
        sound.parkTimer = setTimeout(park, kParkAfterMs);
      }
      return;
    }
    clearTimeout(sound.parkTimer);
    sound.parkTimer = null;
    if (api.audio !== 'running') {
      startSilentClock();
    } else if (sound.parked) {
      sound.parked = false;
      askToRun();
    }
    // Running: the audio callback renders (and stops the silent clock once it does).
  }

  function park() {
    sound.parkTimer = null;
    if (ticksWanted() || api.audio !== 'running' || microphone.stream !== null) return;  // the microphone needs it
    sound.parked = true;
    ++sound.suspending;  // its state change is the page's own, not a pause
    sound.context.suspend().catch(() => {}).finally(() => { --sound.suspending; });
  }

  // Resumes the context; one that does not run within the grace is paused.
  function askToRun() {
    clearTimeout(sound.resumeTimer);
    sound.resumeTimer = setTimeout(() => {
      sound.resumeTimer = null;
      if (sound.context.state !== 'running') pauseSound();
    }, kResumeGraceMs);
    sound.context.resume().catch(() => pauseSound());
  }

  // The browser holds the sound back (another tab or app took it, a call, a
  // suspended tab): the program goes on silently until the next press or touch.
  function pauseSound() {
    if (api.audio !== 'running' || api.status !== null) return;
    api.audio = 'paused';
    sound.parked = false;
    clearTimeout(sound.parkTimer);
    sound.parkTimer = null;
    say('The sound is paused (the browser stopped it): press a key or touch the page to go on.');
    updateClock();
  }

  function onStateChange() {
    const state = sound.context.state;
    if (state === 'running') {
      clearTimeout(sound.resumeTimer);
      sound.resumeTimer = null;
      if (api.audio === 'paused') {
        api.audio = 'running';
        say('');
      }
      updateClock();
    } else if (!sound.parked && sound.suspending === 0) {
      pauseSound();  // suspended or interrupted, and not by the page
    }
  }

  function onAudioProcess(event) {
    const out = event.outputBuffer.getChannelData(0);
    if (api.audio !== 'running' || !ticksWanted()) {
      out.fill(0);
      if (api.audio === 'running') updateClock();  // parks the context after a while
      return;
    }
    if (silentClock.timer !== null) stopSilentClock();  // the stream goes on where the clock stopped
    const began = performance.now();
    for (let done = 0; done < out.length; done += kMaxRenderFrames) {
      const frames = Math.min(kMaxRenderFrames, out.length - done);
      const at = render(frames) >> 2;
      out.set(module.HEAPF32.subarray(at, at + frames), done);
    }
    api.audioWork.milliseconds += performance.now() - began;
    api.audioWork.frames += out.length;
  }

  function startSound() {
    soundStarted();
    soundButton.classList.add('spent');  // its place kept, so nothing under a finger moves
    if (!window.AudioContext) {
      noSound('This browser gives the page no sound (it has no Web Audio): the tuner goes on silently.');
      return;
    }
    try {
      sound.context = new AudioContext({ sampleRate: sampleRate, latencyHint: 'interactive' });
      const node = sound.context.createScriptProcessor(kAudioFrames, 0, 1);
      node.onaudioprocess = onAudioProcess;
      node.connect(sound.context.destination);
    } catch (error) {
      noSound(`This browser cannot play the page's sound (${error.message}): the tuner goes on silently.`);
      return;
    }
    sound.context.onstatechange = onStateChange;
    api.audio = 'running';
    if (api.fault === null) say('');
    askToRun();
    if (listening) startMicrophone();
  }

  // ---- The microphone (listening) ---------------------------------------------------------
  // Through an AudioWorklet: its blocks come to this page as messages, which
  // queue while the page is busy, so none is lost (a script processor's input
  // is overwritten when its callback runs late). Echo cancellation, noise
  // suppression and automatic gain control are off: they bend the sound a
  // tuner measures. The samples come at the context's rate, the program's.
  const microphone = { stream: null, node: null };
  const kCaptureWorklet = `
    registerProcessor('hm-capture', class extends AudioWorkletProcessor {
      constructor() { super(); this.block = new Float32Array(${kCaptureFrames}); this.filled = 0; }
      process(inputs) {
        const input = inputs[0][0];
        if (!input) return true;
        for (let at = 0; at < input.length;) {
          const count = Math.min(input.length - at, this.block.length - this.filled);
          this.block.set(input.subarray(at, at + count), this.filled);
          this.filled += count;
          at += count;
          if (this.filled === this.block.length) {
            this.port.postMessage(this.block, [this.block.buffer]);
            this.block = new Float32Array(${kCaptureFrames});
            this.filled = 0;
          }
        }
        return true;
      }
    });`;
  const kSecurePage = 'open it over HTTPS, or on this machine as http://localhost/ or http://127.0.0.1/';

  // The words for a microphone the page cannot have, with what to do.
  function microphoneFault(error) {
    if (!window.isSecureContext) return `Listening needs the microphone, which browsers give only to a secure page: ${kSecurePage}.`;
    if (!navigator.mediaDevices?.getUserMedia || !sound.context?.audioWorklet) return 'This browser gives the page no microphone: listening needs a current browser.';
    const name = error?.name;
    if (name === 'NotAllowedError' || name === 'SecurityError')
      return 'The microphone was refused: allow this page to use it (the icon in the address bar, or the site\'s settings), then reload the page.';
    if (name === 'NotFoundError' || name === 'OverconstrainedError' || name === 'NotReadableError')
      return 'No microphone could be opened: connect one (or free it from another program), then reload the page.';
    return `The microphone could not be opened (${error?.message || name}): reload the page to try again.`;
  }

  function endInput(text) {
    lastError = text;  // said again as the program ends
    say(text, { fault: true });
    if (module && api.status === null) withString(text, (words) => module._hm_capture_end(words));
  }

  async function startMicrophone() {
    if (!window.isSecureContext || !navigator.mediaDevices?.getUserMedia || !sound.context?.audioWorklet) {
      endInput(microphoneFault(null));
      return;
    }
    try {
      // The worklet is made while the browser opens the microphone, so that
      // little of what it hears first goes by before the worklet takes it.
      const code = URL.createObjectURL(new Blob([kCaptureWorklet], { type: 'text/javascript' }));
      const [stream] = await Promise.all([
        navigator.mediaDevices.getUserMedia({
          audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false, channelCount: 1 } }),
        sound.context.audioWorklet.addModule(code).finally(() => URL.revokeObjectURL(code)),
      ]);
      const node = new AudioWorkletNode(sound.context, 'hm-capture', { numberOfInputs: 1, numberOfOutputs: 1,
                                                                         channelCount: 1, channelCountMode: 'explicit' });
      node.port.onmessage = (event) => capture(event.data);
      sound.context.createMediaStreamSource(stream).connect(node);
      node.connect(sound.context.destination);  // silent: it keeps the worklet pulled
      microphone.stream = stream;
      microphone.node = node;
      for (const track of stream.getAudioTracks()) {
        track.addEventListener('ended', () => endInput('The microphone went away (unplugged?): connect it again, then reload the page.'));
      }
      clearTimeout(sound.parkTimer);
      sound.parkTimer = null;
      if (sound.parked) updateClock();
    } catch (error) {
      endInput(microphoneFault(error));
    }
  }

  // Back to the reference tones: the microphone is given back.
  function stopMicrophone() {
    if (microphone.stream === null) return;
    for (const track of microphone.stream.getTracks()) track.stop();
    microphone.node.port.onmessage = null;
    microphone.node.disconnect();
    microphone.stream = null;
    microphone.node = null;
  }

  function capture(block) {
    if (!module || api.status !== null) return;
    if (api.firstCaptureMs === null) api.firstCaptureMs = performance.now();
    const at = module._hm_capture_buffer(block.length) >> 2;
    module.HEAPF32.set(block, at);
    module._hm_capture(block.length);
  }

  function noSound(text) {
    api.audio = 'unavailable';
    say(text, { fault: true });
    updateClock();
  }

  // A press or touch: the first starts the sound, one while it is paused resumes it.
  function wakeSound() {
    if (api.fault !== null) return;
    if (api.audio === 'locked') startSound();
    else if (api.audio === 'paused') sound.context.resume().catch(() => {});
  }

  // ---- Keys and focus ----------------------------------------------------------------
  // One key to the program (which takes only its own keys); true when it took it.
  function sendKey(key, code, modifiers) {
    if (!module || api.status !== null || api.fault !== null) return false;
    return withString(key, (keyText) => withString(code, (codeText) => module._hm_key_down(keyText, codeText, modifiers))) !== 0;
  }

  // Keys go to the program while the picture has the focus (or nothing has);
  // the page's controls keep theirs, and the browser its shortcuts.
  window.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    const target = event.target;
    if (target !== stage && target !== document.body && target !== document.documentElement) return;
    const modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) |
                      (event.getModifierState('AltGraph') ? 4 : 0) | (event.shiftKey ? 8 : 0) | (event.metaKey ? 16 : 0);
    // Any key of the user's starts (or resumes) the sound; Tab and the browser's shortcuts do not.
    const browsers = event.key === 'Tab' || ((event.ctrlKey || event.altKey || event.metaKey) && !event.getModifierState('AltGraph'));
    if (!browsers) wakeSound();
    if (sendKey(event.key, event.code, modifiers)) event.preventDefault();
  });

  const focusPicture = () => stage.focus({ preventScroll: true });
  stage.addEventListener('pointerdown', focusPicture);
  window.addEventListener('pointerdown', () => wakeSound(), { capture: true });

  // The touch row: the tuner's keys, or the listening screen's (its strings,
  // the choice keys, end). A touch or click presses at once and keeps the
  // focus where it was (the picture); Enter and Space on a button (reached
  // with Tab) press it too.
  const touchKeys = document.getElementById('touch-keys');
  const kToneKeys = [...'1234567'].map((key) => [key, key]).concat([['Enter', 'Enter', 'wide']]);
  const kListenKeys = [['t', 'T', '', 'next tuning'], ['T', '⇧T', '', 'previous tuning'], ['+', '+', '', 'A4 up 1 Hz'],
                       ['-', '−', '', 'A4 down 1 Hz'], ['>', '>', '', 'A4 up 0.1 Hz'], ['<', '<', '', 'A4 down 0.1 Hz'],
                       ['c', 'C', '', 'nearest string or note'], ['s', 'S', '', 'needle, strobe or both'],
                       ['h', 'H', '', 'clear the history'], ['?', '?', '', 'the keys'], ['q', 'End', 'wide', 'end']];
  function setUpTouchKeys() {
    const keys = listening
      ? Array.from({ length: module._hm_string_count() }, (_, i) => [`${i + 1}`, `${i + 1}`, '', `sound string ${i + 1}`]).concat(kListenKeys)
      : kToneKeys;
    touchKeys.classList.toggle('listening', listening);
    touchKeys.replaceChildren(...keys.map(([key, label, wide, does]) => {
      const button = document.createElement('button');
      button.dataset.key = key;
      button.textContent = label;
      if (wide) button.className = wide;
      if (does) button.title = does;
      const pressThis = () => {
        wakeSound();
        sendKey(button.dataset.key, '', 0);
      };
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        pressThis();
      });
      button.addEventListener('mousedown', (event) => event.preventDefault());
      button.addEventListener('click', (event) => {
        if (event.detail === 0) pressThis();  // from the keyboard, not a pointer
      });
      return button;
    }));
  }
  window.addEventListener('touchstart', () => document.body.classList.add('touched'), { once: true, passive: true });

  soundButton.addEventListener('click', () => wakeSound());

  // Full screen: the whole page, so the touch row and the messages stay with the picture.
  function toggleFullscreen() {
    const page = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (page.requestFullscreen) {
      page.requestFullscreen().catch((error) => say(`The browser refused full screen (${error.message}).`));
    } else {
      say('This browser offers the page no full screen.');
    }
  }
  fullscreenButton.addEventListener('click', () => toggleFullscreen());
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });

  // ---- Choices ----------------------------------------------------------------------
  // The control bar's choices: the program's own settings (names, values and
  // messages are the program's: it checks every value, the page only passes
  // text). Kept in the browser's storage; the address wins over what is kept, as
  // the command line over the settings file, and a value from the address is
  // kept only once it is changed on the page. The page writes its choices into
  // the address, so a link carries them. A change starts the tuner again.
  // The choices the page takes are the program's (offered.names, from its
  // table of choices): a choice the program adds is kept, carried in the
  // address and checked here with no list of the page's own.
  const kStoreKey = 'harmonimeter-choices';
  const kPageOnly = ['mode', 'play'];  // the page's own (mode), or not a choice (play)
  const form = document.getElementById('choices');
  const choiceMessages = document.getElementById('choice-messages');
  let choices = {};            // name -> value text for the choices set; the rest are at their defaults
  let offered = null;          // hm_choices: the choices' names, presets, ranges, defaults
  let restartWanted = false;

  function readStored() {
    try {
      const stored = JSON.parse(localStorage.getItem(kStoreKey) || '{}');
      return stored && typeof stored === 'object' ? stored : {};
    } catch {
      return {};
    }
  }
  function keep(name, value) {
    const stored = readStored();
    stored[name] = value;
    try {
      localStorage.setItem(kStoreKey, JSON.stringify(stored));
    } catch {
      // storage refused (a private window): the choice holds until the page closes
    }
  }

  // The program's message for a value it refuses, or ''.
  function checkSetting(name, value) {
    return withString(name, (n) => withString(value, (v) => module.UTF8ToString(module._hm_check_setting(n, v))));
  }

  // The settings the program starts with, as "name=value" lines: the kept
  // choices the address does not give, then the address's own pairs (the
  // program warns about those it cannot use, and uses its default instead).
  // A refused value is said on the page in the program's words.
  function firstChoices() {
    const messages = [];
    const query = new URLSearchParams(location.search);
    const stored = readStored();
    const lines = [];
    for (const name of offered.names) {
      if (typeof stored[name] !== 'string' || query.has(name)) continue;
      const fault = checkSetting(name, stored[name]);
      if (fault) {
        messages.push(`harmonimeter: saved settings: ${fault}; the default is used`);
      } else {
        choices[name] = stored[name];
        lines.push(`${name}=${stored[name]}`);
      }
    }
    for (const [name, value] of query) {
      if (name === 'mode') continue;
      lines.push(`${name}=${value}`.replace(/\n/g, ' '));
      if (kPageOnly.includes(name)) continue;
      const fault = checkSetting(name, value.replace(/\n/g, ' '));
      if (fault) messages.push(`harmonimeter: the address: ${fault}; the default is used`);
      else if (offered.names.includes(name)) choices[name] = value;
    }
    if (query.has('mode') && !['tones', 'listen'].includes(query.get('mode'))) {
      messages.push(`The address: mode: "${query.get('mode')}" is neither tones nor listen; the reference tones play`);
    }
    listening = query.has('mode') ? query.get('mode') === 'listen' : stored.mode === 'listen';
    choiceMessages.textContent = messages.join('\n');
    return lines.join('\n');
  }

  function currentPairs() {
    const lines = offered.names.filter((name) => name in choices).map((name) => `${name}=${choices[name]}`);
    for (const macro of new URLSearchParams(location.search).getAll('play')) lines.push(`play=${macro}`.replace(/\n/g, ' '));
    return lines.join('\n');
  }

  // The controls show the choices the program runs with.
  function showChoices() {
    form.elements.mode.value = listening ? 'listen' : 'tones';
    const hold = choices.hold;
    // Unset, the pitch table is the program's own for the tones and equal temperament for listening.
    form.elements.pitch.value = choices.pitch || (choices.a4 !== undefined || listening ? 'equal' : 'original');
    form.elements.a4.value = choices.a4 ?? offered.a4.standard;
    const tuning = choices.tuning ?? offered.tuning;
    const preset = offered.tunings.includes(tuning);
    form.elements['tuning-preset'].value = preset ? tuning : 'custom';
    form.elements['tuning-notes'].value = preset ? '' : tuning;
    form.querySelector('.custom-tuning').hidden = preset;
    form.elements.hold.checked = hold === undefined ? offered.hold : hold === '' || hold === 'true' || hold === '1';
    form.elements.volume.value = choices.volume ?? offered.volume.default;
    form.elements['volume-shown'].value = form.elements.volume.value;
  }

  function readOffered() {
    offered = JSON.parse(module.UTF8ToString(module._hm_choices()));
  }

  function setUpChoices() {
    form.elements.a4.min = offered.a4.min;
    form.elements.a4.max = offered.a4.max;
    form.elements.volume.min = offered.volume.min;
    form.elements.volume.max = offered.volume.max;
    const presets = form.elements['tuning-preset'];
    for (const name of [...offered.tunings, 'custom']) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name === 'custom' ? 'custom…' : name;
      presets.append(option);
    }
    showChoices();
    form.addEventListener('submit', (event) => event.preventDefault());
    form.addEventListener('input', (event) => {
      if (event.target.name === 'volume') form.elements['volume-shown'].value = event.target.value;
    });
    form.addEventListener('change', (event) => choose(event.target));
  }

  // A control changed: the program checks the value; a refused one is said in
  // its words and changes nothing.
  function choose(control) {
    let name = control.name;
    let value = control.value;
    if (name === 'mode') {
      choiceMessages.textContent = '';
      keep('mode', value);
      const address = new URL(location.href);
      address.searchParams.set('mode', value);
      history.replaceState(history.state, '', address);
      listening = value === 'listen';
      restartProgram();
      return;
    }
    if (name === 'tuning-preset') {
      form.querySelector('.custom-tuning').hidden = value !== 'custom';
      if (value === 'custom') {
        form.elements['tuning-notes'].focus();
        return;  // the notes come next
      }
      name = 'tuning';
    } else if (name === 'tuning-notes') {
      name = 'tuning';
      value = value.trim();
    } else if (name === 'hold') {
      value = control.checked ? 'true' : 'false';
    }
    if (!offered.names.includes(name)) return;
    const fault = checkSetting(name, value);
    choiceMessages.textContent = fault ? `harmonimeter: ${fault}` : '';
    if (fault) return;
    choices[name] = value;
    keep(name, value);
    const address = new URL(location.href);
    address.searchParams.set(name, value);
    history.replaceState(history.state, '', address);
    restartProgram();
  }

  // A key of the listening screen changed a choice of the bar's (the tuning,
  // A4 with equal temperament): kept and written into the address as one
  // changed in the bar. The listener's own (mode, display) last for the run.
  function choiceChangedByKey(name, value) {
    if (!offered.names.includes(name)) return;
    const fault = checkSetting(name, value);  // the program's own value; a sink checks all the same
    if (fault) {
      console.warn(fault);
      return;
    }
    const changed = name === 'a4' ? { pitch: 'equal', a4: value } : { [name]: value };
    const address = new URL(location.href);
    for (const [changedName, changedValue] of Object.entries(changed)) {
      choices[changedName] = changedValue;
      keep(changedName, changedValue);
      address.searchParams.set(changedName, changedValue);
    }
    history.replaceState(history.state, '', address);
    showChoices();
  }

  function restartProgram() {
    if (!module || api.status !== null) return;
    restartWanted = true;
    module._hm_close();
  }

  // ---- Start ------------------------------------------------------------------------
  const kReload = 'Reload the page; if that does not help, the site\'s files are incomplete.';

  async function load() {
    if (typeof createHarmonimeter !== 'function') {
      throw new PageFault(`The program did not load (harmonimeter.js is missing or damaged). ${kReload}`);
    }
    if (typeof WebAssembly !== 'object') {
      throw new PageFault('This browser cannot run the program: it has no WebAssembly.');
    }
    try {
      // Standard output carries the listener's readings, one line each.
      return await createHarmonimeter({ hmPage: hostPage, print: (line) => {
        if (readings.length < kMaxReadings) readings.push(line);
        if (api.firstNoteReadingMs === null && !line.endsWith(' -')) api.firstNoteReadingMs = performance.now();
      } });
    } catch (error) {
      throw new PageFault(`The program did not load (harmonimeter.wasm is missing or damaged). ${kReload}`, error);
    }
  }

  class PageFault extends Error {
    constructor(message, cause) {
      super(message);
      this.cause = cause;
    }
  }

  async function start() {
    module = await load();
    readOffered();
    withString(firstChoices(), (text) => module._hm_configure(text));
    module._hm_set_listening(listening ? 1 : 0);
    setUpChoices();
    setUpTouchKeys();
    sampleRate = module._hm_sample_rate();
    focusPicture();
    if (new URLSearchParams(location.search).has('play')) {
      // Music macros to play: they wait for the press that starts the sound.
      say('Press a key (or Start sound) to play');
      resolveReady();
      await soundStart;
    } else if (listening) {
      say(window.isSecureContext ? 'Press a key to start listening (the browser asks for the microphone)' : microphoneFault(null),
          { fault: !window.isSecureContext });
    } else {
      say('Press a key to start the sound');
    }
    let status;
    for (;;) {
      const running = module.ccall('hm_run', 'number', [], [], { async: true });
      // No microphone without a secure page: the listening screen says so at once.
      if (listening && !window.isSecureContext) endInput(microphoneFault(null));
      resolveReady();
      status = await running;
      if (!restartWanted) break;
      restartWanted = false;  // a changed choice: the program again, with it
      withString(currentPairs(), (text) => module._hm_configure(text));
      module._hm_set_listening(listening ? 1 : 0);
      setUpTouchKeys();
      if (listening && api.audio === 'running' && microphone.stream === null) startMicrophone();
      if (!listening) stopMicrophone();
    }
    stopSilentClock();
    clearTimeout(sound.parkTimer);
    clearTimeout(sound.resumeTimer);
    if (sound.context) {
      sound.context.onstatechange = null;
      sound.context.close().catch(() => {});
    }
    api.status = status;
    const ended = `The program has ended (status ${status})${lastError ? `: ${lastError}` : '.'}`;
    say(ended);
    terminal.textContent += `\n${ended}\n`;
  }

  // Offline use: the service worker keeps the page's files (only where the
  // browser allows it: HTTPS or this machine).
  function offerOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((error) => console.info(`harmonimeter: no offline use (${error.message})`));
  }

  window.addEventListener('pagehide', () => { if (module && api.status === null) module._hm_close(); });
  start().then(null, (error) => {
    if (error instanceof PageFault) {
      fail(error.message, error.cause);
    } else {
      fail(`The program stopped unexpectedly (${error.message}). ${kReload}`, error);
    }
  });
  window.addEventListener('load', offerOffline);
})();
