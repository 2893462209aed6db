// The WebAssembly engine's speed and size goals, measured:
//   - mazeGenerate + mazeSolve of 2001 x 2001 (the maze of one the operand
//     of the other) in headless Chromium against the native maze_generate
//     and maze_solve of the same machine, the output of one the input of
//     the other (at most 2x);
//   - shuffleStats(2000, 64) against the native `shuffle_stats --csv 2000
//     64` (at most 3x);
//   - etudes.js plus etudes.wasm, gzipped as a server would send them (at
//     most 400 KiB).
// Prints one ROW line per timing in the format of bench/lib.sh's compare
// (so that bench/run.sh can take it into its table), a SIZE line, and a
// summary on standard error. The two sides run alternately, ROUNDS times
// each (default 5) after a warm-up, and each side's median counts. The
// browser side is timed around the calls themselves, in the page, from
// their operands to the answer as a JavaScript string; the native side is
// the whole processes, as bench/lib.sh times commands: one shell pipeline,
// its output to /dev/null.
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

// The programs as one shell pipeline, the output of each the input of the
// next: its text, and the time of the pipeline with its output to
// /dev/null, run as bench/lib.sh runs commands (sh -c).
function pipeline(steps) {
  const quote = (word) => `'${word.replaceAll("'", "'\\''")}'`;
  return steps.map(([program, args]) => [path.resolve(nativeBuild, program), ...args].map(quote).join(' ')).join(' | ');
}

function nativeText(steps) {
  const r = spawnSync('sh', ['-c', pipeline(steps)], { stdio: ['ignore', 'pipe', 'inherit'], maxBuffer: 1 << 30 });
  if (r.status !== 0) throw new Error(`${pipeline(steps)} failed`);
  return r.stdout.toString();
}

function timeNative(steps) {
  const start = process.hrtime.bigint();
  const r = spawnSync('sh', ['-c', `${pipeline(steps)} >/dev/null`], { stdio: ['ignore', 'ignore', 'inherit'] });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (r.status !== 0) throw new Error(`${pipeline(steps)} failed`);
  return seconds;
}

const server = await serve(path.resolve(webDir));
const browser = await launchChromium();
try {
  const { page, problems } = await openPage(browser, server.url);
  // Each call in turn, the answer of one the last operand of the next.
  const timeInPage = (calls) =>
    page.evaluate(async (calls) => {
      const { load } = await import('./etudes.js');
      const etudes = await load();
      const start = performance.now();
      let answer;
      for (const [name, args] of calls) answer = etudes[name](...args, ...(answer === undefined ? [] : [answer]));
      return { seconds: (performance.now() - start) / 1000, text: answer };
    }, calls);

  // name, anchor, goal, the calls, the programs
  const maze = (side) => [
    [['mazeGenerate', [{ seed: 2026, rows: side, cols: side }]], ['mazeSolve', []]],
    [['maze/maze_generate', ['--seed', '2026', String(side), String(side)]], ['maze/maze_solve', []]],
  ];
  const rows = [
    ['mazeGenerate + mazeSolve 2001x2001 in Chromium', 'maze_generate | maze_solve 2001x2001, native', 2, ...maze(2001)],
    ['scaling: mazeGenerate + mazeSolve 1001x1001 in Chromium', 'maze_generate | maze_solve 1001x1001, native', '-',
      ...maze(1001)],
    ['shuffleStats(2000, 64) in Chromium', 'shuffle_stats --csv 2000 64, native', 3, [['shuffleStats', [2000, 64]]],
      [['deck/shuffle_stats', ['--csv', '2000', '64']]]],
    ['scaling: shuffleStats(500, 14) in Chromium', 'shuffle_stats --csv 500 14, native', '-',
      [['shuffleStats', [500, 14]]], [['deck/shuffle_stats', ['--csv', '500', '14']]]],
  ];
  for (const [name, anchor, goal, calls, programs] of rows) {
    const warm = await timeInPage(calls);
    if (warm.text !== nativeText(programs)) throw new Error(`${name}: the engine's text differs from the program's`);
    timeNative(programs);
    const ours = [];
    const theirs = [];
    for (let i = 0; i < rounds; ++i) {
      ours.push((await timeInPage(calls)).seconds);
      theirs.push(timeNative(programs));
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
