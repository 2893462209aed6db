// The WebAssembly engine's speed and size goals, measured:
//   - shuffleStats(2000, 64) in headless Chromium against the native
//     `shuffle_stats --csv 2000 64` of the same machine (at most 3x);
//   - etudes.js plus etudes.wasm, gzipped as a server would send them (at
//     most 400 KiB).
// Prints one ROW line per timing in the format of bench/lib.sh's compare
// (so that bench/run.sh can take it into its table), a SIZE line, and a
// summary on standard error. The two sides run alternately, ROUNDS times
// each (default 5) after a warm-up, and each side's median counts. The
// browser side is timed around the call itself, in the page; the native
// side is the whole process, as bench/lib.sh times commands.
//
//   node web/bench.mjs NATIVE_BUILD WEB_DIR     (make bench-web)
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import { launchChromium, openPage, serve } from './test/browser.mjs';

const [nativeBuild = 'build/release', webDir = 'build/web'] = process.argv.slice(2);
const rounds = Number(process.env.ROUNDS ?? 5);
const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const mid = Math.floor(v.length / 2);
  return v.length % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
};

function timeNative(program, args) {
  const start = process.hrtime.bigint();
  const r = spawnSync(path.resolve(nativeBuild, program), args, { stdio: ['ignore', 'pipe', 'inherit'], maxBuffer: 1 << 30 });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (r.status !== 0) throw new Error(`${program} ${args.join(' ')} failed`);
  return { seconds, out: r.stdout.toString() };
}

const server = await serve(path.resolve(webDir));
const browser = await launchChromium();
try {
  const { page, problems } = await openPage(browser, server.url);
  const timeInPage = (name, args) =>
    page.evaluate(
      async ([name, args]) => {
        const { load } = await import('./etudes.js');
        const etudes = await load();
        const start = performance.now();
        const text = etudes[name](...args);
        return { seconds: (performance.now() - start) / 1000, text };
      },
      [name, args],
    );

  // name, anchor, goal, the call, the program
  const rows = [
    ['shuffleStats(2000, 64) in Chromium', 'shuffle_stats --csv 2000 64, native', 3, ['shuffleStats', [2000, 64]],
      ['deck/shuffle_stats', ['--csv', '2000', '64']]],
    ['scaling: shuffleStats(500, 14) in Chromium', 'shuffle_stats --csv 500 14, native', '-', ['shuffleStats', [500, 14]],
      ['deck/shuffle_stats', ['--csv', '500', '14']]],
  ];
  for (const [name, anchor, goal, [call, args], [program, programArgs]] of rows) {
    const warm = await timeInPage(call, args);
    const native = timeNative(program, programArgs);
    if (warm.text !== native.out) throw new Error(`${name}: the engine's text differs from the program's`);
    const ours = [];
    const theirs = [];
    for (let i = 0; i < rounds; ++i) {
      ours.push((await timeInPage(call, args)).seconds);
      theirs.push(timeNative(program, programArgs).seconds);
    }
    const [a, b] = [median(ours), median(theirs)];
    console.log(['ROW', name, anchor, a.toFixed(6), b.toFixed(6), goal, '-', '-'].join('\t'));
    console.error(`${name}: ${a.toFixed(3)} s, native ${b.toFixed(3)} s, ratio ${(a / b).toFixed(2)}` +
      (goal === '-' ? '' : ` (goal <= ${goal}x)`));
  }

  const files = ['etudes.js', 'etudes.wasm'];
  const raw = files.map((f) => readFileSync(path.resolve(webDir, f)));
  const gzipped = raw.reduce((sum, bytes) => sum + gzipSync(bytes, { level: 9 }).length, 0);
  const kib = gzipped / 1024;
  console.log(['SIZE', 'etudes.js + etudes.wasm, gzip -9', kib.toFixed(1) + ' KiB', '400 KiB'].join('\t'));
  console.error(`etudes.js + etudes.wasm: ${(raw.reduce((s, b) => s + b.length, 0) / 1024).toFixed(1)} KiB, ` +
    `${kib.toFixed(1)} KiB gzipped (goal <= 400 KiB)`);
  if (problems.length) throw new Error(`the page reported: ${problems.join('; ')}`);
} finally {
  await browser.close();
  await server.close();
}
