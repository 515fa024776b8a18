// SPDX-License-Identifier: GPL-2.0-or-later
// What the page test needs around the browser: the native program's headless
// runs to compare with, PNG and WAV reading, a static server for the site, and
// Debian's chromium found on PATH.

import { execFile } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, normalize } from 'node:path';
import { inflateSync } from 'node:zlib';

// ---- The native program -----------------------------------------------------------

// Runs the native program headless on a key script (with options, and no
// settings file of the user's); resolves with its exit status, the snapshots
// (name -> decoded PNG), the end picture and the WAV samples.
export function runHeadless(binary, keys, options = []) {
  const folder = mkdtempSync(join(tmpdir(), 'hm-page-test-'));
  const args = ['--headless', '--no-settings', ...options, '--keys', keys, '--snap-dir', folder,
                '--snap-end', join(folder, 'end.png'), '--wav', join(folder, 'sound.wav')];
  return new Promise((resolve, reject) => {
    execFile(binary, args, { timeout: 60_000 }, (error, stdout, stderr) => {
      if (error && typeof error.code !== 'number') {
        rmSync(folder, { recursive: true, force: true });
        reject(error);
        return;
      }
      try {
        const snaps = {};
        for (const file of readdirSync(folder)) {
          if (file.endsWith('.png') && file !== 'end.png') snaps[file.slice(0, -4)] = decodePng(readFileSync(join(folder, file)));
        }
        resolve({
          status: error ? error.code : 0,
          stderr,
          snaps,
          end: decodePng(readFileSync(join(folder, 'end.png'))),
          samples: readWav(readFileSync(join(folder, 'sound.wav'))),
        });
      } catch (failure) {
        reject(failure);
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    });
  });
}

// The native play command rendering macros into a WAV file: its samples.
export function renderPlay(binary, macros) {
  const folder = mkdtempSync(join(tmpdir(), 'hm-page-test-'));
  const wav = join(folder, 'play.wav');
  return new Promise((resolve, reject) => {
    execFile(binary, ['--no-settings', 'play', '--wav', wav, ...macros], { timeout: 60_000 }, (error) => {
      try {
        if (error) throw error;
        resolve(readWav(readFileSync(wav)));
      } catch (failure) {
        reject(failure);
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    });
  });
}

// ---- Files -------------------------------------------------------------------------

// A non-interlaced PNG, 8-bit RGB or RGBA or a palette of 1-8 bits a pixel:
// { width, height, channels, pixels } with 3 (RGB) or 4 (RGBA) channels.
export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  let depth = 8;
  let palette = null;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      const colourType = body[9];
      const supported = colourType === 3 ? [1, 2, 4, 8].includes(depth) : depth === 8 && (colourType === 2 || colourType === 6);
      if (!supported || body[12] !== 0)
        throw new Error(`unsupported PNG (depth ${depth}, colour type ${colourType}, interlace ${body[12]})`);
      channels = colourType === 6 ? 4 : colourType === 2 ? 3 : 1;
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  // Unfiltered first, in bytes: the filters work on whole bytes (bpp at least 1).
  const stride = Math.ceil((width * channels * depth) / 8);
  const bpp = Math.max(1, (channels * depth) >> 3);
  const bytes = new Uint8Array(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    const pixels = bytes;
    for (let x = 0; x < stride; ++x) {
      const left = x >= bpp ? pixels[out + x - bpp] : 0;
      const up = y > 0 ? pixels[out - stride + x] : 0;
      const upLeft = y > 0 && x >= bpp ? pixels[out - stride + x - bpp] : 0;
      let predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) >> 1; break;
        case 4: {
          const p = left + up - upLeft;
          const pa = Math.abs(p - left);
          const pb = Math.abs(p - up);
          const pc = Math.abs(p - upLeft);
          predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
          break;
        }
        default: throw new Error(`bad PNG filter ${filter}`);
      }
      pixels[out + x] = (line[x] + predicted) & 0xff;
    }
  }
  if (!palette) return { width, height, channels, pixels: bytes };
  const rgb = new Uint8Array(width * height * 3);
  const perByte = 8 / depth;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const byte = bytes[y * stride + Math.floor(x / perByte)];
      const index = (byte >> (8 - depth * (1 + (x % perByte)))) & ((1 << depth) - 1);
      rgb.set(palette.subarray(index * 3, index * 3 + 3), (y * width + x) * 3);
    }
  }
  return { width, height, channels: 3, pixels: rgb };
}

// The samples of a 16-bit mono PCM WAV file.
export function readWav(buffer) {
  let at = 12;
  while (at + 8 <= buffer.length) {
    const id = buffer.toString('latin1', at, at + 4);
    const size = buffer.readUInt32LE(at + 4);
    if (id === 'data') {
      const bytes = buffer.subarray(at + 8, at + 8 + size);
      return new Int16Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
    }
    at += 8 + size + (size & 1);
  }
  throw new Error('no data chunk in the WAV file');
}

// ---- Sound measurements ----------------------------------------------------------

// The rising zero crossings of samples (positions interpolated between samples).
export function risingCrossings(samples) {
  const crossings = [];
  for (let i = 1; i < samples.length; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) crossings.push(i - 1 + -samples[i - 1] / (samples[i] - samples[i - 1]));
  }
  return crossings;
}

// The note in samples: its frequency from the rising zero crossings (a least-
// squares line through them, so every period counts), and its length from the
// middle of its first step (silence to the square's level) to the middle of its
// last (back to silence), in samples.
export function measureNote(samples, sampleRate) {
  const counts = new Map();
  for (const s of samples) if (s !== 0) counts.set(Math.abs(s), (counts.get(Math.abs(s)) || 0) + 1);
  if (counts.size === 0) throw new Error('no sound at all');
  const level = [...counts.entries()].reduce((a, b) => (b[1] > a[1] ? b : a))[0];  // the square's plateau
  const half = level / 2;
  const first = samples.findIndex((s) => Math.abs(s) >= half);
  let last = samples.length - 1;
  while (Math.abs(samples[last]) < half) --last;
  const start = first - 1 + (half - Math.abs(samples[first - 1])) / (Math.abs(samples[first]) - Math.abs(samples[first - 1]));
  const end = last + (Math.abs(samples[last]) - half) / (Math.abs(samples[last]) - Math.abs(samples[last + 1]));
  const crossings = risingCrossings(samples.subarray(first, last + 1));
  const n = crossings.length;
  let sumK = 0; let sumX = 0; let sumKK = 0; let sumKX = 0;
  crossings.forEach((x, k) => { sumK += k; sumX += x; sumKK += k * k; sumKX += k * x; });
  const period = (n * sumKX - sumK * sumX) / (n * sumKK - sumK * sumK);
  return { frequency: sampleRate / period, start, lengthSamples: end - start, periods: n };
}

// ---- The site and the browser -------------------------------------------------------

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                 '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves folder on 127.0.0.1 at a free port; resolves with { url, close }.
// change(name, body), when given, may serve another body for a file (a Buffer)
// or none (null: 404), as a damaged or newer site would.
export function serveFolder(folder, change = (name, body) => body) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://localhost').pathname));
    const file = join(folder, path === '/' ? 'index.html' : path);
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = change(file.slice(folder.length).replace(/^\//, ''), readFileSync(file));
      if (body === null) throw new Error('left out');
      response.writeHead(200, { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => {
        server.close(done);
        server.closeAllConnections();  // the site is gone at once, as when the network is
      }) });
    });
  });
}

// Debian's chromium, from PATH.
export function findChromium() {
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('chromium is not on PATH (Debian package chromium)');
}

// The flags of a quiet, self-contained headless run.
export function chromiumArguments() {
  const profile = mkdtempSync(join(tmpdir(), 'hm-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // chromium's sandbox does not run as root
  return { args, profile };
}
