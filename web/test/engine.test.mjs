// The WebAssembly engine in Chromium against the native programs: each
// call's text is the program's standard output byte for byte, each refusal
// the program's message without its name, a failed allocation anywhere in a
// call is "out of memory" with the module usable after it, and no call
// leaves a block behind. Along the way no console error and no failed
// request.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchChromium, openPage, runNative, serve, webDir } from './browser.mjs';

let server;
let browser;
let page;
let problems;

before(async () => {
  server = await serve(webDir);
  browser = await launchChromium();
  ({ page, problems } = await openPage(browser, server.url));
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Calls etudes[name](...args) in the page. Arguments written { bigint: '…' }
// arrive as BigInts. Resolves to { text } or { error }.
function call(name, ...args) {
  return page.evaluate(
    async ([name, args]) => {
      const { load } = await import('./etudes.js');
      const etudes = await load();
      const values = args.map((a) => (a !== null && typeof a === 'object' && 'bigint' in a ? BigInt(a.bigint) : a));
      try {
        return { text: etudes[name](...values) };
      } catch (error) {
        return { error: error instanceof Error ? error.message : `not an Error: ${String(error)}` };
      }
    },
    [name, args],
  );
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
// on standard error without "PROGRAM: " and the newline.
function expected(program, args) {
  const r = runNative(program, args);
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
      await other.goto(server.url);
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

  test('answers "out of memory" wherever an allocation fails, and stays usable', async () => {
    const answers = {
      toBase: await call('toBase', { bigint: INT64_MIN }, 2),
      shuffleStats: await call('shuffleStats', 52, 12),
    };
    const baseline = await hooks('liveBlocks');
    for (const [name, args] of [
      ['toBase', [{ bigint: INT64_MIN }, 2]],
      ['shuffleStats', [52, 12]],
    ]) {
      // Every allocation of the call fails in turn, from the operands'
      // copies to the reply, until the call needs fewer than that.
      let failed = 0;
      for (let n = 0; ; n += n < 64 ? 1 : 37) {
        await hooks('failAllocation', n);
        const got = await call(name, ...args);
        await hooks('failAllocation', -1);
        if ('text' in got) {
          assert.equal(got.text, answers[name].text, `${name} with allocation ${n} failing`);
          break;
        }
        assert.deepEqual(got, { error: 'out of memory' }, `${name} with allocation ${n} failing`);
        assert.equal(await hooks('liveBlocks'), baseline, `${name} left blocks behind after allocation ${n} failed`);
        assert.deepEqual(await call(name, ...args), answers[name], `${name} after allocation ${n} failed`);
        ++failed;
      }
      assert.ok(failed > 2, `${name}: only ${failed} allocations failed`);
      // Every allocation from the first on fails, the reply's included.
      await hooks('failAllocation', 0, { every: true });
      const got = await call(name, ...args);
      await hooks('failAllocation', -1);
      assert.deepEqual(got, { error: 'out of memory' });
      assert.deepEqual(await call(name, ...args), answers[name]);
    }
    assert.equal(await hooks('liveBlocks'), baseline);
  });

  test('gives back every block after answers and refusals', async () => {
    const baseline = await hooks('liveBlocks');
    await call('toBase', { bigint: INT64_MIN }, 36);
    await call('toBase', 1, 37);
    await call('shuffleStats', 100, 30);
    await call('shuffleStats', 2001, 1);
    assert.equal(await hooks('liveBlocks'), baseline);
  });

  test('the page shows the engine’s answers, with its icon, and nothing went wrong', async () => {
    await page.waitForFunction(() => document.getElementById('example').textContent.includes('-FF'));
    const shown = await page.textContent('#example');
    assert.ok(shown.includes(expected('deck/shuffle_stats', ['--csv', '8', '4']).text));
    assert.ok(server.requests.get('/icon.svg') >= 1, 'the page asked for its icon');
    assert.deepEqual(problems, []);
  });
});
