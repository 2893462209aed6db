// The WebAssembly engine in Chromium against the native programs: each
// call's text is the program's standard output byte for byte (integrate's
// numbers those it prints), each refusal the program's message without its
// name, a failed allocation anywhere in a call is "out of memory" with the
// module usable after it, and no call leaves a block behind. Along the way
// no console error and no failed request.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { launchChromium, openPage, runNative, serve, webDir } from './browser.mjs';

const mazesDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'examples', 'mazes');

let server;
let browser;
let page;
let problems;

// A bare page of the tests' own beside the playground: the module loaded
// once at the start, and two answers shown, with the site's icon.
const enginePage = `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>etudes engine</title>
<link rel="icon" href="icon.svg" type="image/svg+xml"></head>
<body><pre id="example"></pre>
<script type="module">
import { load } from './etudes.js';
const etudes = await load();
document.getElementById('example').textContent = etudes.shuffleStats(8, 4) + etudes.toBase(-255n, 16);
</script></body></html>
`;

before(async () => {
  server = await serve(webDir, { '/engine.html': enginePage });
  browser = await launchChromium();
  ({ page, problems } = await openPage(browser, `${server.url}engine.html`));
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Calls etudes[name](...args) in the page. Arguments written { bigint: '…' }
// arrive as BigInts. Resolves to { text } or { error }; in the answer, a
// typed array comes back as { Float64Array: base64 of its bytes } (and so
// on for the others, read by typed()) and a BigInt as { bigint: '…' }, so
// that every bit survives the way out of the page.
function call(name, ...args) {
  return page.evaluate(
    async ([name, args]) => {
      const { load } = await import('./etudes.js');
      const etudes = await load();
      const revive = (a) => {
        if (a === null || typeof a !== 'object') return a;
        if ('bigint' in a) return BigInt(a.bigint);
        return Object.fromEntries(Object.entries(a).map(([k, v]) => [k, revive(v)]));
      };
      const values = args.map(revive);
      const plain = (a) => {
        if (typeof a === 'bigint') return { bigint: String(a) };
        if (ArrayBuffer.isView(a)) {
          const bytes = new Uint8Array(a.buffer, a.byteOffset, a.byteLength);
          let binary = '';
          for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
          return { [a.constructor.name]: btoa(binary) };
        }
        if (a === null || typeof a !== 'object') return a;
        if (Array.isArray(a)) return a.map(plain);
        return Object.fromEntries(Object.entries(a).map(([k, v]) => [k, plain(v)]));
      };
      try {
        return { text: plain(etudes[name](...values)) };
      } catch (error) {
        return { error: error instanceof Error ? error.message : `not an Error: ${String(error)}` };
      }
    },
    [name, args],
  );
}

// A typed array that call() brought out of the page.
function typed(wrapped) {
  const [[type, base64]] = Object.entries(wrapped);
  const bytes = Buffer.from(base64, 'base64');
  const copy = new ArrayBuffer(bytes.length);
  new Uint8Array(copy).set(bytes);
  return new globalThis[type](copy);
}

// The engine's allocation hooks (etudes.js testHooks) in the page.
function hooks(action, ...args) {
  return page.evaluate(
    async ([action, args]) => {
      const { testHooks } = await import('./etudes.js');
      const hooks = await testHooks();
      return hooks[action](...args);
    },
    [action, args],
  );
}

// What the call must give: the program's standard output, or its one line
// on standard error without "PROGRAM: " and the newline; `input` goes to
// its standard input.
function expected(program, args, input) {
  const r = runNative(program, args, input);
  if (r.status === 0) {
    assert.equal(r.err, '');
    return { text: r.out };
  }
  const prefix = `${program.split('/').pop()}: `;
  assert.ok(r.err.startsWith(prefix) && r.err.endsWith('\n'), r.err);
  return { error: r.err.slice(prefix.length, -1) };
}

const INT64_MIN = '-9223372036854775808';
const INT64_MAX = '9223372036854775807';

describe('toBase', () => {
  test('gives to_base’s text for every number and base, and its message for bad ones', async () => {
    const cases = [
      [{ bigint: INT64_MIN }, 2],
      [{ bigint: INT64_MAX }, 2],
      [{ bigint: INT64_MIN }, 36],
      [{ bigint: INT64_MAX }, 36],
      [{ bigint: INT64_MIN }, 10],
      [{ bigint: '-255' }, 16],
      [{ bigint: '0' }, 10],
      [{ bigint: '35' }, 36],
      [255, 16], // a number reads as its decimal too
      [{ bigint: '255' }, { bigint: '16' }],
      // Refused as to_base refuses them.
      [{ bigint: '255' }, 37],
      [{ bigint: '255' }, 1],
      [{ bigint: '255' }, 0],
      [{ bigint: '9223372036854775808' }, 10],
      [{ bigint: '-9223372036854775809' }, 2],
      [1.5, 10],
      [1e21, 10],
      ['12x', 10],
      ['', 10],
      [NaN, 10],
      [255, 16.5],
      [255, '٣'], // not ASCII
      ['5\u0000', 10], // a zero byte is part of the text, not its end
    ];
    for (const args of cases) {
      const texts = args.map((a) => (typeof a === 'object' ? a.bigint : String(a)));
      if (texts.some((t) => t.includes('\u0000'))) {
        const got = await call('toBase', ...args);
        assert.ok('error' in got, `toBase(${texts}) must be refused: ${JSON.stringify(got)}`);
        continue;
      }
      assert.deepEqual(await call('toBase', ...args), expected('convert/to_base', ['--', ...texts]), texts.join(' '));
    }
  });
});

describe('toBaseSteps', () => {
  test('gives to_base --steps’ text and the number each digit step was handed', async () => {
    const cases = [[INT64_MIN, 2], [INT64_MAX, 2], [INT64_MIN, 36], [INT64_MAX, 36], [INT64_MIN, 10], ['-255', 16],
      ['0', 10], ['35', 36], ['36', 36], ['-1', 2]];
    for (const [number, base] of cases) {
      const label = `${number} ${base}`;
      const want = expected('convert/to_base', ['--steps', '--', number, String(base)]);
      const got = await call('toBaseSteps', { bigint: number }, base);
      assert.equal(got.text?.text, want.text, label);
      // The first step is handed the number's magnitude (int_to_text
      // negates a negative number in 64 bits, which leaves INT64_MIN as it
      // is), each next one the quotient by the base of the one before,
      // truncated, down to the last digit.
      const handed = [];
      const start = BigInt.asIntN(64, BigInt(number) < 0n ? -BigInt(number) : BigInt(number));
      for (let n = start; handed.length === 0 || n !== 0n; n /= BigInt(base)) handed.push(n);
      const steps = typed(got.text.steps);
      assert.ok(steps instanceof BigInt64Array, label);
      assert.deepEqual([...steps], handed, label);
      assert.equal(String(steps.length), want.text.split('\n')[1], label);
    }
  });

  test('refuses what to_base refuses, with its messages', async () => {
    for (const [number, base] of [['255', '37'], ['255', '1'], ['12x', '10'], ['9223372036854775808', '10'], ['', '10'], ['1.5', '2']])
      assert.deepEqual(await call('toBaseSteps', number, base), expected('convert/to_base', ['--steps', '--', number, base]), `${number} ${base}`);
  });
});

describe('shuffleStats', () => {
  test('gives shuffle_stats --csv’s table, byte for byte, from one card to the limits', async () => {
    // One card; two at 64 shuffles; 52 cards; 53, whose rows end with the
    // separation bound; 257 with orders that cannot occur up to 8
    // shuffles; and the limits.
    const cases = [
      [1, 1],
      [2, 64],
      [52, 12],
      [53, 64],
      [257, 12],
      [1000, 20],
      [2000, 64],
    ];
    for (const [cards, shuffles] of cases) {
      const want = expected('deck/shuffle_stats', ['--csv', String(cards), String(shuffles)]);
      assert.ok('text' in want);
      const got = await call('shuffleStats', cards, shuffles);
      assert.ok(got.text === want.text, `shuffleStats(${cards}, ${shuffles}) differs from the program's table`);
    }
  });

  test('refuses what shuffle_stats refuses, with its message', async () => {
    const cases = [[0, 5], [2001, 1], [52, 65], [52, 0], ['x', 1], [1.5, 2], [-3, 2], [1e21, 2], [99999999999, 2]];
    for (const [cards, shuffles] of cases) {
      const want = expected('deck/shuffle_stats', ['--csv', '--', String(cards), String(shuffles)]);
      assert.ok('error' in want);
      assert.deepEqual(await call('shuffleStats', cards, shuffles), want, `${cards} ${shuffles}`);
    }
  });
});

describe('riffleOutcomes', () => {
  // Whether `order` is a riffle of a deck cut after `cut` cards: each
  // packet's cards in their order, every card once.
  const riffles = ({ cut, order }, n) =>
    order.length === n &&
    new Set(order).size === n &&
    order.every((c) => c >= 1 && c <= n) &&
    order.filter((c) => c <= cut).every((c, i) => c === i + 1) &&
    order.filter((c) => c > cut).every((c, i) => c === cut + i + 1);

  test('lists shuffle_demo’s outcomes in its order, each with its cut, and every riffle of up to 12 cards', async () => {
    // shuffle_demo's outcomes of 2 to 5 cards, its cards A to 5 as 1 to 5.
    const sections = runNative('deck/shuffle_demo', []).out.split(/\*\*\* size = \d+\*\*\*\n/).slice(1);
    assert.equal(sections.length, 4);
    sections.forEach((section, i) => (sections[i] = section.trim().split('\n').map((line) => [...line.slice(1, -1)].map((c) => 'A2345'.indexOf(c) + 1))));
    for (let n = 1; n <= 12; ++n) {
      const got = await call('riffleOutcomes', n);
      assert.ok('text' in got, `${n}: ${got.error}`);
      const outcomes = got.text;
      if (n >= 2 && n <= 5) assert.deepEqual(outcomes.map((o) => o.order), sections[n - 2], `${n} cards`);
      // Every cut that leaves cards in both packets, from the largest upper
      // packet down, and each of its interleavings once: 2^n - 2 outcomes.
      assert.equal(outcomes.length, n < 2 ? 0 : 2 ** n - 2, `${n} cards`);
      assert.ok(outcomes.every((o) => riffles(o, n)), `${n} cards: not riffles`);
      assert.equal(new Set(outcomes.map((o) => `${o.cut}:${o.order}`)).size, outcomes.length, `${n} cards: repeated`);
      const cuts = outcomes.map((o) => o.cut);
      assert.deepEqual(cuts, [...cuts].sort((a, b) => b - a), `${n} cards: cuts in order`);
      for (let cut = 1; cut < n; ++cut) {
        let choose = 1;
        for (let k = 1; k <= cut; ++k) choose = (choose * (n - cut + k)) / k;
        assert.equal(cuts.filter((c) => c === cut).length, choose, `${n} cards, cut ${cut}`);
      }
    }
  });

  test('refuses decks it does not enumerate, in shuffle_stats’ words', async () => {
    for (const [cards, message] of [
      [0, "CARDS '0': not a positive whole number (1 to 12)"],
      [13, "CARDS '13': beyond the limit of 12"],
      ['x', "CARDS 'x': not a positive whole number (1 to 12)"],
      [-3, "CARDS '-3': not a positive whole number (1 to 12)"],
    ])
      assert.deepEqual(await call('riffleOutcomes', cards), { error: message });
  });
});

const UINT64_MAX = '18446744073709551615';

// The SHA-256 of a text, as the page computes it (crypto.subtle).
const sha256 = (text) => createHash('sha256').update(text).digest('hex');

// mazeGenerate(options) in the page, and mazeSolve on the maze it gives:
// the SHA-256 of each text (a 2001 x 2001 maze is 4 MB), or the error.
function mazeInPage(options) {
  return page.evaluate(async ([options]) => {
    const { load } = await import('./etudes.js');
    const etudes = await load();
    const digest = async (text) =>
      Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text))))
        .map((b) => b.toString(16).padStart(2, '0'))
        .join('');
    const answer = async (f) => {
      try {
        const text = f();
        return { digest: await digest(text), text };
      } catch (error) {
        return { error: error.message };
      }
    };
    const seed = typeof options.seed === 'string' ? BigInt(options.seed) : options.seed;
    const generated = await answer(() => etudes.mazeGenerate({ ...options, seed }));
    const solved = generated.text === undefined ? null : await answer(() => etudes.mazeSolve(generated.text));
    const small = (a) => a && (a.text === undefined || a.text.length > 100000 ? { ...a, text: undefined } : a);
    return { generated: small(generated), solved: small(solved) };
  }, [options]);
}

// What the native programs give: the maze maze_generate writes, and what
// maze_solve writes for it, or their messages.
function mazeNative(seed, algorithm, rows, cols) {
  const generated = expected('maze/maze_generate', ['--seed', String(seed), '--algorithm', algorithm, '--',
    String(rows), String(cols)]);
  const solved = 'text' in generated ? expected('maze/maze_solve', [], generated.text) : null;
  return { generated, solved };
}

describe('mazeGenerate and mazeSolve', () => {
  test('give maze_generate’s and maze_solve’s texts for both algorithms, every seed, up to 2001 x 2001', async () => {
    const cases = [];
    for (const algorithm of ['backtracker', 'sidewinder']) {
      for (const seed of ['0', '1', '7', '9007199254740993', UINT64_MAX]) {
        for (const [rows, cols] of [[3, 3], [11, 21], [41, 81], [3, 2001], [301, 5]]) cases.push([seed, algorithm, rows, cols]);
      }
      cases.push(['0', algorithm, 2001, 2001], [UINT64_MAX, algorithm, 2001, 2001]);
    }
    for (const [seed, algorithm, rows, cols] of cases) {
      const label = `--seed ${seed} --algorithm ${algorithm} ${rows} ${cols}`;
      const want = mazeNative(seed, algorithm, rows, cols);
      const got = await mazeInPage({ seed, algorithm, rows, cols });
      assert.equal(got.generated.digest, sha256(want.generated.text), `mazeGenerate ${label}: ${JSON.stringify(got.generated)}`);
      if ('error' in want.solved) assert.deepEqual(got.solved, want.solved, `mazeSolve of ${label}`);
      else assert.equal(got.solved.digest, sha256(want.solved.text), `mazeSolve of ${label}`);
    }
  });

  test('read the seed, the algorithm and the size as maze_generate does', async () => {
    // A number is its decimal, as a BigInt is; the backtracker unless told.
    const want = expected('maze/maze_generate', ['--seed', '7', '11', '21']).text;
    for (const options of [{ seed: 7, rows: 11, cols: 21 }, { seed: { bigint: '7' }, rows: '11', cols: { bigint: '21' }, algorithm: 'backtracker' }])
      assert.deepEqual(await call('mazeGenerate', options), { text: want }, JSON.stringify(options));
    // Without a seed, a random one: a perfect maze, a new one each time.
    const a = await call('mazeGenerate', { rows: 41, cols: 41 });
    const b = await call('mazeGenerate', { rows: 41, cols: 41 });
    assert.notEqual(a.text, b.text);
    assert.match(a.text, /^X+ X+\n/);
  });

  test('solve the example mazes as maze_solve does', async () => {
    const files = readdirSync(mazesDir).filter((f) => f.endsWith('.txt'));
    assert.ok(files.length >= 5);
    for (const file of files) {
      const maze = readFileSync(path.join(mazesDir, file), 'utf8');
      assert.deepEqual(await call('mazeSolve', maze), expected('maze/maze_solve', [], maze), file);
    }
  });

  test('refuse what maze_generate and maze_solve refuse, with their messages', async () => {
    const generate = [
      [{ bigint: '1' }, 'backtracker', 4, 5],
      [{ bigint: '1' }, 'sidewinder', 5, 4],
      [{ bigint: '1' }, 'backtracker', 1, 5],
      [{ bigint: '1' }, 'backtracker', -5, 5],
      [{ bigint: '1' }, 'backtracker', 5.5, 5],
      [{ bigint: '1' }, 'backtracker', 1e21, 5],
      [{ bigint: '1' }, 'backtracker', '', 5],
      [{ bigint: '1' }, 'prim', 5, 5], // the algorithm before the seed
      [{ bigint: '-1' }, 'backtracker', 5, 5],
      [{ bigint: '18446744073709551616' }, 'backtracker', 5, 5],
      [2 ** 64, 'backtracker', 5, 5], // the number 2^64 is past 2^64 - 1
      ['x', 'backtracker', 4, 5], // the seed before the size
      [1.5, 'backtracker', 5, 5],
      [{ bigint: '1' }, 'backtracker', '99999999999999999999999', 5],
      [{ bigint: '1' }, 'backtracker', '4294967297', '4294967297'],
    ];
    for (const [seed, algorithm, rows, cols] of generate) {
      const texts = [seed, rows, cols].map((a) => (typeof a === 'object' ? a.bigint : String(a)));
      const want = expected('maze/maze_generate', ['--seed', texts[0], '--algorithm', algorithm, '--', texts[1], texts[2]]);
      assert.ok('error' in want, texts.join(' '));
      assert.deepEqual(await call('mazeGenerate', { seed, algorithm, rows, cols }), want, `${texts} ${algorithm}`);
    }
    const solve = {
      empty: '',
      ragged: 'XXXXX\nX   X\nXXXX\n',
      'an empty line': 'X X\n\nX X\n',
      'no final newline': 'X X\nX X\nX X',
      'no opening': 'XXX\nX X\nXXX\n',
      'no way out': 'X XXX\nX X X\nXXX X\n',
      'bytes below 4 of its own': 'X\u0001X\nX X\nX X\n',
    };
    for (const [what, maze] of Object.entries(solve))
      assert.deepEqual(await call('mazeSolve', maze), expected('maze/maze_solve', [], maze), what);
  });

  test('refuse a maze the module’s 2 GiB cannot hold, in maze_generate’s words', async () => {
    // 50001 x 50001: the text, and the backtracker's rooms, move stack and
    // two lines.
    const [rows, cols] = [50001n, 50001n];
    const rooms = (rows - 1n) / 2n;
    const needed = rows * (cols + 1n) + (rooms + 2n) ** 2n + (rooms * rooms) / 4n + 1n + 2n * (cols + 1n);
    assert.deepEqual(await call('mazeGenerate', { seed: 1, rows: 50001, cols: 50001 }), {
      error: `cannot make a 50001 x 50001 maze: out of memory (it needs ${needed} bytes)`,
    });
    assert.deepEqual(await call('mazeGenerate', { seed: 1, rows: 50001, cols: 50001, algorithm: 'sidewinder' }), {
      error: `cannot make a 50001 x 50001 maze: out of memory (it needs ${rows * (cols + 1n) + 2n * (cols + 1n)} bytes)`,
    });
  });
});

// Checks mazeSearch's record of `maze` against maze_solve's route and
// length for it: the layers are the cells' distances from the entrance
// (the entrance alone first, then each cell one step beyond a cell of the
// layer before and none nearer), every open neighbour of a cell before the
// last layer is reached, the route's i-th cell lies in layer i, and the
// last layer is the exit's, maze_solve --length - 1 steps away.
function checkSearch(maze, record, label) {
  const cells = typed(record.cells);
  const layers = typed(record.layers);
  assert.ok(cells instanceof Uint32Array && layers instanceof Uint32Array, label);
  const solved = runNative('maze/maze_solve', [], maze).out;
  const length = Number(runNative('maze/maze_solve', ['--length'], maze).out);
  const stride = maze.indexOf('\n') + 1;
  const layerOf = new Map();
  assert.equal(layers[0], 0, label);
  assert.equal(layers.at(-1), cells.length, label);
  for (let d = 0; d + 1 < layers.length; ++d) {
    assert.ok(layers[d] < layers[d + 1], `${label}: layer ${d} is empty`);
    for (let i = layers[d]; i < layers[d + 1]; ++i) {
      assert.equal(maze[cells[i]], ' ', `${label}: cell ${cells[i]} is not a space`);
      assert.ok(!layerOf.has(cells[i]), `${label}: cell ${cells[i]} reached twice`);
      layerOf.set(cells[i], d);
    }
  }
  const last = layers.length - 2;
  const around = (c) => [c - stride, c - 1, c + 1, c + stride].filter((n) => n >= 0 && n < maze.length && maze[n] === ' ');
  assert.deepEqual([...cells.slice(0, layers[1])], [maze.indexOf(' ')], `${label}: the entrance first, alone`);
  for (const [c, d] of layerOf) {
    const nearest = Math.min(...around(c).map((n) => layerOf.get(n) ?? Infinity));
    if (d > 0) assert.equal(nearest, d - 1, `${label}: cell ${c} of layer ${d}`);
    if (d < last) for (const n of around(c)) assert.ok(layerOf.has(n), `${label}: ${n}, beside ${c} of layer ${d}, unreached`);
  }
  // The route, walked from the entrance along its dots.
  let at = solved.indexOf('.');
  const route = [];
  while (at !== -1) {
    route.push(at);
    at = [at - stride, at - 1, at + 1, at + stride].find((n) => solved[n] === '.' && n !== route.at(-2)) ?? -1;
  }
  assert.equal(route.length, length, label);
  route.forEach((c, i) => assert.equal(layerOf.get(c), i, `${label}: the route's cell ${i}`));
  assert.equal(last, length - 1, label);
}

describe('mazeSearch', () => {
  test('records maze_solve’s search layer by layer, for the example mazes and generated ones', async () => {
    const mazes = readdirSync(mazesDir)
      .filter((f) => f.endsWith('.txt'))
      .map((f) => [f, readFileSync(path.join(mazesDir, f), 'utf8')])
      .filter(([, maze]) => runNative('maze/maze_solve', [], maze).status === 0);
    assert.ok(mazes.length >= 4);
    for (const algorithm of ['backtracker', 'sidewinder'])
      for (const [seed, rows, cols] of [[7, 41, 81], [1, 3, 3], [5, 301, 5], [3, 401, 401]])
        mazes.push([`${algorithm} ${seed} ${rows}x${cols}`, runNative('maze/maze_generate', ['--seed', String(seed), '--algorithm', algorithm, String(rows), String(cols)]).out]);
    // A maze whose own bytes could pass for the search's marks.
    mazes.push(['bytes below 4', 'X XXX\nX   \u0001\nXXX X\n']);
    for (const [label, maze] of mazes) {
      const got = await call('mazeSearch', maze);
      assert.ok('text' in got, `${label}: ${got.error}`);
      checkSearch(maze, got.text, label);
    }
  });

  test('refuses what maze_solve refuses, with its messages', async () => {
    for (const maze of ['', 'XXXXX\nX   X\nXXXX\n', 'X X\nX X\nX X', 'XXX\nX X\nXXX\n', 'X XXX\nX X X\nXXX X\n'])
      assert.deepEqual(await call('mazeSearch', maze), expected('maze/maze_solve', [], maze), JSON.stringify(maze));
  });
});

// Every function integrate lists, over intervals that cross its jumps and
// bends, start or end on one, run backwards or are empty, at several
// tolerances: the same value and estimate, byte for byte. integrate
// evaluates sine and cosine itself, in two doubles, so the C library's
// (glibc's natively, musl's here) plays no part; the samples of the
// functions that call it may still part (sample, below).
const usesLibmSine = new Set(['unknown_function_2', 'unknown_function_7', 'unknown_function_8']);
const intervals = [[0, 1], [1, 0], [-1, 1], [0.5, 2], [-7.5, 20], [Math.PI, 2 * Math.PI], [0, 10], [-1000, 1000],
  [2, 2], [1e-300, 3e-300], [-0, 0.25], [25, -3]];
const tolerances = [undefined, 1e-15, 1e-6, 0.1];

function integrateArgs(name, lower, upper, tolerance) {
  const text = (x) => (Object.is(x, -0) ? '-0' : String(x));
  return [...(tolerance === undefined ? [] : ['--tolerance', String(tolerance)]), '--', name, text(lower), text(upper)];
}

describe('integrate', () => {
  test('gives the numbers integrate prints for every function and interval', async () => {
    const names = runNative('numeric/integrate', ['--list']).out.trim().split('\n').map((line) => line.split(' ')[0]);
    assert.ok(names.length >= 10);
    for (const name of names) {
      for (const [lower, upper] of intervals) {
        for (const tolerance of tolerances) {
          const label = integrateArgs(name, lower, upper, tolerance).join(' ');
          const r = runNative('numeric/integrate', integrateArgs(name, lower, upper, tolerance));
          assert.ok(r.status === 0 || r.status === 3, `${label}: ${r.err}`);
          const [value, estimate] = r.out.split('\t');
          const got = await call('integrate', name, lower, upper, tolerance);
          assert.ok('text' in got, `${label}: ${got.error}`);
          // The value printed with 17 digits is the double; the estimate is
          // the number printed with 3.
          assert.equal(got.text.estimate, Number(estimate), label);
          assert.equal(got.text.met, r.status === 0, label);
          assert.ok(Object.is(got.text.value, Number(value)), `${label}: ${got.text.value} for ${value}`);
        }
      }
    }
  });

  test('refuses what integrate refuses, with its messages', async () => {
    const cases = [
      ['sinc', 0, 1, undefined],
      ['', 0, 1, undefined],
      ['unknown_function_1', Infinity, 1, undefined],
      ['unknown_function_1', 0, NaN, undefined],
      ['unknown_function_1', 'x', 1, undefined],
      ['unknown_function_1', 0, '1e400', undefined],
      ['unknown_function_1', 0, 1, 0],
      ['unknown_function_1', 0, 1, 1e-16],
      ['unknown_function_1', 0, 1, 0.2],
      ['unknown_function_1', 0, 1, NaN],
      ['sinc', Infinity, 1, 5], // the tolerance first, then the name, then the bounds
      ['unknown_function_3', 0, 1e9, undefined], // more than a million pieces
      ['unknown_function_1', 1e155, 1e160, undefined],
      ['function_to_be_integrated', 0, 1e200, undefined], // its square overflows
    ];
    for (const [name, lower, upper, tolerance] of cases) {
      const want = expected('numeric/integrate', integrateArgs(name, lower, upper, tolerance));
      assert.ok('error' in want, `${name} ${lower} ${upper} ${tolerance}`);
      assert.deepEqual(await call('integrate', name, lower, upper, tolerance), want, `${name} ${lower} ${upper} ${tolerance}`);
    }
  });
});

// A number as the C library's printf writes it ("nan", "-inf", "1e+300").
function printed(text) {
  if (/^-?nan$/.test(text)) return NaN;
  if (/^-?inf$/.test(text)) return text.startsWith('-') ? -Infinity : Infinity;
  return Number(text);
}

describe('sample and functions', () => {
  // plot_function --list (or integrate's) as entries.
  const listed = (program) =>
    runNative(program, ['--list']).out.trimEnd().split('\n').map((line) => {
      const [, name, description] = line.match(/^(\S+) +(.*)$/);
      return { name, description };
    });

  test('functions gives plot_function’s list, or integrate’s, with each function’s period', async () => {
    // The periods the descriptions name, and unknown_function_6's as the
    // curve its description names.
    const periodIn = (description) => ({ "2π": 2 * Math.PI, 10: 10 })[description.match(/period (2π|10)(?!\d)/)?.[1]] ?? 0;
    for (const [program, args] of [['numeric/plot_function', []], ['numeric/plot_function', ['plot_function']], ['numeric/integrate', ['integrate']]]) {
      const want = listed(program);
      assert.ok(want.length >= 12);
      const got = await call('functions', ...args);
      assert.deepEqual(got.text.map(({ name, description }) => ({ name, description })), want, program);
      for (const { name, description, period } of got.text) {
        const named = description.match(/\((unknown_function_6_\w+)\)/)?.[1];
        const expected = named ? periodIn(want.find((f) => f.name === named).description) : periodIn(description);
        assert.equal(period, expected, `${program}: ${name}`);
      }
    }
    assert.ok(listed('numeric/plot_function').some((f) => f.name === 'unknown_function_6' && /steps/.test(f.description)));
    assert.deepEqual(await call('functions', 'maze_solve'), {
      error: "no such program with a list of functions: 'maze_solve' (plot_function or integrate)",
    });
  });

  test('sample gives plot_function --data’s points for every function, byte for byte', async (t) => {
    const names = listed('numeric/plot_function').map((f) => f.name);
    const cases = [
      [-10, 10, 1000], // across the jumps of the periodic functions
      [0, 2 * Math.PI, 16],
      [-1, 1, 2], // a sample on the step of heaviside_step_function
      [1, 0, 7], // backwards
      [2, 2, 3], // no step
      [-7.5, 20, 101],
      [1e-300, 3e-300, 5],
      [-0, 0.25, 1],
      ['-inf', 0, 3], // not finite: plot_function samples it all the same
      ['nan', 1, 2],
      [1e300, -1e300, 4],
    ];
    let apart = 0;
    for (const name of names) {
      for (const [lower, upper, n] of cases) {
        const args = [name, ...[lower, upper, n].map((v) => (Object.is(v, -0) ? '-0' : String(v)))];
        const r = runNative('numeric/plot_function', ['--data', '--', ...args, '-']);
        assert.equal(r.status, 0, `${args}: ${r.err}`);
        const lines = r.out.trimEnd().split('\n').map((line) => line.split('\t').map(printed));
        const got = await call('sample', ...args);
        assert.ok('text' in got, `${args}: ${got.error}`);
        const [x, y] = [typed(got.text.x), typed(got.text.y)];
        assert.ok(x instanceof Float64Array && y instanceof Float64Array);
        assert.equal(x.length, lines.length, args.join(' '));
        assert.equal(y.length, lines.length, args.join(' '));
        lines.forEach(([px, py], i) => {
          // NaN is written "nan", whatever its sign: compare as numbers.
          const same = (a, b) => Object.is(a, b) || (Number.isNaN(a) && Number.isNaN(b));
          assert.ok(same(x[i], px), `${args} x[${i}]: ${x[i]} for ${px}`);
          if (same(y[i], py)) return;
          assert.ok(usesLibmSine.has(name) && Math.abs(y[i] - py) <= 1e-15, `${args} y[${i}]: ${y[i]} for ${py}`);
          ++apart;
        });
      }
    }
    if (apart) t.diagnostic(`${apart} sine and cosine samples parted from the program's in the last digits`);
  });

  test('sample refuses what plot_function refuses, with its messages', async () => {
    const cases = [
      ['sinc', 0, 1, 10],
      ['', 0, 1, 10],
      ['sinc', 'x', 1, 0], // the name first, then LOWER, UPPER and N
      ['unknown_function_1', 'x', 'y', 0],
      ['unknown_function_1', '', 1, 10],
      ['unknown_function_1', 0, '1e400', 10],
      ['unknown_function_1', 0, 1, 0],
      ['unknown_function_1', 0, 1, -1],
      ['unknown_function_1', 0, 1, 1.5],
      ['unknown_function_1', 0, 1, 2147483648],
      ['unknown_function_1', 0, 1, 'ten'],
      ['function_to_be_integrated', 0, 1, ''],
    ];
    for (const args of cases) {
      const texts = args.map(String);
      const want = expected('numeric/plot_function', ['--data', '--', ...texts, '-']);
      assert.ok('error' in want, texts.join(' '));
      assert.deepEqual(await call('sample', ...args), want, texts.join(' '));
    }
    // More points than the module's 2 GiB hold.
    assert.deepEqual(await call('sample', 'unknown_function_1', 0, 1, 2147483647), { error: 'out of memory' });
  });
});

describe('plotMarks', () => {
  // f(x) as plot_function --data gives it: its one sample at x.
  const f = (name, x) => printed(runNative('numeric/plot_function', ['--data', '--', name, String(x), String(x), '1', '-']).out.split('\t')[1]);
  const multiples = (unit, from, to) => {
    const places = [];
    for (let k = Math.ceil(from / unit); k * unit <= to; ++k) places.push(k * unit);
    return places;
  };

  test('marks where the pictures break the line, with plot_function’s values and limits there', async () => {
    const pi = Math.PI;
    const cases = [
      // name, lower, upper, n, the jumps' places (null: not checked), ticks
      ['heaviside_step_function', -1, 1, 1000, [0], []],
      ['unknown_function_1', 0, 2, 20, [1], []],
      ['function_to_be_integrated', -3, 3, 7, [1], []],
      ['unknown_function_3', -10, 10, 1000, multiples(pi, -10, 10), ['-3π', '-2π', '-π', '0', 'π', '2π', '3π']],
      ['unknown_function_3', 10, -10, 333, multiples(pi, -10, 10).reverse(), ['-3π', '-2π', '-π', '0', 'π', '2π', '3π']],
      ['unknown_function_4', -7, 13, 500, multiples(2 * pi, -7, 13), ['-2π', '-π', '0', 'π', '2π', '3π', '4π']],
      ['unknown_function_6', 0, 10, 1000, null, []],
      ['unknown_function_2', -10, 10, 100, [], ['-3π', '-2π', '-π', '0', 'π', '2π', '3π']],
      ['unknown_function_5', 0, 1, 10, [], []],
      ['unknown_function_7', 0, 2 * pi, 64, [], ['0', 'π/2', 'π', '3π/2', '2π']],
      ['unknown_function_6_interpolated', -20, 20, 1000, [], []],
    ];
    for (const [name, lower, upper, n, places, ticks] of cases) {
      const label = `${name} ${lower} ${upper} ${n}`;
      const got = await call('plotMarks', name, lower, upper, n);
      assert.ok('text' in got, `${label}: ${got.error}`);
      const marks = got.text;
      if (places) assert.deepEqual(marks.jumps.map((j) => j.at), places, label);
      else assert.ok(marks.jumps.length > 3, label);
      assert.equal(marks.jumpsLeftOut, false, label);
      assert.deepEqual(marks.ticks.map((t) => t.label), ticks, label);
      for (const t of marks.ticks) {
        const [, sign, times, over] = t.label.match(/^(-?)(\d*)π(?:\/(\d))?$/) ?? [null, '', '0', ''];
        assert.equal(t.at, ((sign ? -1 : 1) * Number(times || 1) * pi) / Number(over || 1), `${label}: ${t.label}`);
      }
      const samples = runNative('numeric/plot_function', ['--data', '--', name, String(lower), String(upper), String(n), '-'])
        .out.trimEnd().split('\n').map((line) => printed(line.split('\t')[0]));
      const step = (upper - lower) / n;
      const toward = Math.sign(step);
      for (const jump of marks.jumps) {
        const where = `${label} at ${jump.at}`;
        // The value there, and the limits a trillionth of |x| away on the
        // side of the samples before and after.
        const near = 1e-12 * Math.max(1, Math.abs(jump.at));
        assert.equal(jump.value, f(name, jump.at), where);
        assert.equal(jump.before, f(name, jump.at - toward * near), where);
        assert.equal(jump.after, f(name, jump.at + toward * near), where);
        assert.ok(jump.before !== jump.value || jump.after !== jump.value, where);
        // The samples before it, at it (within a quarter step), and after.
        samples.forEach((x, i) => {
          const side = i < jump.firstAt ? -1 : i < jump.firstAfter ? 0 : 1;
          if (side === 0) assert.ok(Math.abs(x - jump.at) <= Math.abs(step) / 4, `${where}: sample ${i} at it`);
          else assert.equal(Math.sign(toward * (x - jump.at)), side, `${where}: sample ${i}`);
        });
        assert.equal(jump.label, marks.jumps.length <= 3 ? jump.label : '', where);
      }
    }
    // The points beside the dots, as the pictures label them.
    assert.deepEqual((await call('plotMarks', 'heaviside_step_function', -1, 1, 1000)).text.jumps.map((j) => j.label), ['(0, 0.5)']);
    assert.deepEqual((await call('plotMarks', 'unknown_function_1', 0, 2, 20)).text.jumps.map((j) => j.label), ['(1, 1)']);
    // Samples a period, for the periodic ones: 2π over the step.
    assert.equal((await call('plotMarks', 'unknown_function_3', -10, 10, 1000)).text.samplesPerPeriod, (2 * Math.PI) / (20 / 1000));
    assert.equal((await call('plotMarks', 'heaviside_step_function', -10, 10, 1000)).text.samplesPerPeriod, 0);
    // The x range, in increasing order.
    const range = (await call('plotMarks', 'unknown_function_3', 10, -10, 100)).text;
    assert.deepEqual([range.from, range.to], [-10, 10]);
    // Too many jumps to mark, and samples that are not numbers.
    const many = (await call('plotMarks', 'unknown_function_3', -1000, 1000, 1000)).text;
    assert.deepEqual([many.jumpsLeftOut, many.jumps], [true, []]);
    assert.equal((await call('plotMarks', 'unknown_function_3', '-inf', 0, 3)).text.notNumbers, 3);
  });

  test('refuses what plot_function refuses, with its messages', async () => {
    for (const args of [['sinc', 0, 1, 10], ['unknown_function_1', 'x', 1, 10], ['unknown_function_1', 0, 1, 0]]) {
      const want = expected('numeric/plot_function', ['--data', '--', ...args.map(String), '-']);
      assert.deepEqual(await call('plotMarks', ...args), want, args.join(' '));
    }
  });
});

describe('the module', () => {
  test('loads once: load() gives the same calls, and the .wasm is fetched once', async () => {
    const same = await page.evaluate(async () => {
      const { load } = await import('./etudes.js');
      const [a, b] = await Promise.all([load(), load()]);
      return a === b && a === (await load());
    });
    assert.equal(same, true);
    assert.equal(server.requests.get('/etudes.wasm'), 1);
  });

  test('a load that failed is tried again', async () => {
    // A page of its own, whose first fetch of the .wasm fails (and is
    // reported on its console).
    const other = await browser.newPage();
    try {
      await other.route('**/etudes.wasm', (route) => route.abort());
      await other.goto(`${server.url}engine.html`);
      const outcome = await other.evaluate(async () => {
        const { load } = await import('./etudes.js');
        const first = await load().then(
          () => 'loaded',
          (error) => `failed: ${error.message}`,
        );
        window.retry = load;
        return first;
      });
      assert.match(outcome, /^failed/);
      await other.unroute('**/etudes.wasm');
      const answer = await other.evaluate(async () => (await window.retry()).toBase(255n, 16));
      assert.equal(answer, 'FF\n');
    } finally {
      await other.close();
    }
  });

  // Calls that allocate along every way through them: answers, and refusals
  // whose messages are made in the engine.
  const maze = readFileSync(path.join(mazesDir, 'maze_21x41.txt'), 'utf8');
  const allocating = [
    ['toBase', [{ bigint: INT64_MIN }, 2]],
    ['toBaseSteps', [{ bigint: INT64_MIN }, 2]],
    ['toBaseSteps', [255, 37]],
    ['shuffleStats', [52, 12]],
    ['riffleOutcomes', [8]],
    ['riffleOutcomes', [13]],
    ['mazeGenerate', [{ seed: 3, rows: 21, cols: 41 }]],
    ['mazeGenerate', [{ seed: 3, rows: 21, cols: 41, algorithm: 'sidewinder' }]],
    ['mazeGenerate', [{ seed: 3, rows: 21, cols: 40 }]],
    ['mazeSolve', [maze]],
    ['mazeSolve', ['XXXXX\nX   X\nXXXX\n']],
    ['mazeSearch', [maze]],
    ['mazeSearch', ['X XXX\nX X X\nXXX X\n']],
    ['integrate', ['unknown_function_6', -3, 17, 1e-12]],
    ['integrate', ['sinc', 0, 1]],
    ['sample', ['unknown_function_3', -10, 10, 1000]],
    ['sample', ['sinc', 0, 1, 10]],
    ['plotMarks', ['unknown_function_3', -10, 10, 1000]],
    ['plotMarks', ['sinc', 0, 1, 10]],
    ['functions', []],
    ['functions', ['integrate']],
  ];

  test('answers "out of memory" wherever allocations fail, and stays usable', async () => {
    const answers = [];
    for (const [name, args] of allocating) answers.push(await call(name, ...args));
    const baseline = await hooks('liveBlocks');
    for (const [i, [name, args]] of allocating.entries()) {
      const label = `${name}(${JSON.stringify(args).slice(0, 60)})`;
      // Every allocation of the call fails in turn, from the operands'
      // copies to the reply, until the call needs fewer than that: the one
      // allocation alone, and (a heap that has run out) every allocation
      // from it on, those that unwinding the call would make included.
      let failed = 0;
      for (let n = 0; ; n += n < 64 ? 1 : 37) {
        let answered = 0;
        for (const every of [false, true]) {
          const how = `${label} with allocation ${n}${every ? ' and every one after it' : ''} failing`;
          await hooks('failAllocation', n, { every });
          const got = await call(name, ...args);
          await hooks('failAllocation', -1);
          if ('error' in got && got.error === 'out of memory') {
            assert.equal(await hooks('liveBlocks'), baseline, `${how} left blocks behind`);
          } else {
            assert.deepEqual(got, answers[i], how);
            ++answered;
          }
          assert.deepEqual(await call(name, ...args), answers[i], `${how}, then none`);
        }
        if (answered === 2) break;
        ++failed;
      }
      assert.ok(failed >= 2, `${label}: only ${failed} allocations failed`);
    }
    assert.equal(await hooks('liveBlocks'), baseline);
  });

  test('gives back every block after answers and refusals', async () => {
    const baseline = await hooks('liveBlocks');
    await call('toBase', { bigint: INT64_MIN }, 36);
    await call('toBase', 1, 37);
    await call('shuffleStats', 100, 30);
    await call('shuffleStats', 2001, 1);
    for (const [name, args] of allocating) await call(name, ...args);
    await call('mazeGenerate', { seed: 1, rows: 50001, cols: 50001 });
    await call('mazeSolve', 'X XXX\nX X X\nXXX X\n');
    await call('integrate', 'unknown_function_3', 0, 1e9);
    assert.equal(await hooks('liveBlocks'), baseline);
  });

  test('a page shows the engine’s answers, with its icon, and nothing went wrong', async () => {
    await page.waitForFunction(() => document.getElementById('example').textContent.includes('-FF'));
    const shown = await page.textContent('#example');
    assert.ok(shown.includes(expected('deck/shuffle_stats', ['--csv', '8', '4']).text));
    assert.ok(server.requests.get('/icon.svg') >= 1, 'the page asked for its icon');
    assert.deepEqual(problems, []);
  });
});
