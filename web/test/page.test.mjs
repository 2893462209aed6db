// The playground in Chromium, against the native programs: each panel
// driven through its controls (by the keyboard alone where that is the
// point), what it shows compared with the program's output for the same
// input, the address reproducing the view after a reload, the engine's
// messages beside the controls, and the screenshots' pixels. Along the way
// no console error and no failed request.
//
// The engine's calls that this build lacks are answered by the native
// programs through page-support.mjs's stand-in; the tests say which were.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchChromium, native, servePlayground } from './page-support.mjs';
import { count, decode, near } from './page-pixels.mjs';

let server;
let browser;
const problems = [];
let engineCalls;

before(async () => {
  server = await servePlayground();
  browser = await launchChromium();
  // Which calls the real engine has (not the stand-in's).
  const page = await open('');
  engineCalls = await page.evaluate(async () => Object.keys(await (await import('./etudes-engine.js')).load()));
  await page.close();
});

after(async (t) => {
  if (server?.standIns.size) {
    const names = [...server.standIns].join(', ');
    // Reported on the test runner's output, not a failure.
    console.log(`# the native programs stood in for the engine's ${names}: this build's etudes.js lacks them`);
  }
  await browser?.close();
  await server?.close();
  void t;
});

// A new page at the address `hash`, recording problems.
async function open(hash) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 }, acceptDownloads: true });
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  await page.goto(server.url + hash);
  return page;
}

// Resolves once the panel has finished one more computation than `before`.
async function computed(page, panel, before) {
  await page.waitForFunction(
    ([panel, before]) => Number(document.getElementById(panel).dataset.computed ?? 0) > before,
    [panel, before],
    { timeout: 60000 },
  );
}

const computedCount = (page, panel) => page.evaluate((panel) => Number(document.getElementById(panel).dataset.computed ?? 0), panel);

// Moves the focus with Tab alone until the element `id` has it.
async function tabTo(page, id) {
  for (let i = 0; i < 120; ++i) {
    if (await page.evaluate((id) => document.activeElement?.id === id, id)) return;
    await page.keyboard.press('Tab');
  }
  throw new Error(`Tab never reached #${id}`);
}

// Types `text` into the control `id`, reached and edited by keyboard only.
async function typeInto(page, id, text) {
  await tabTo(page, id);
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text);
}

// Fills the controls by keyboard and submits with Enter; resolves when the
// panel has computed.
async function submit(page, panel, values) {
  const before = await computedCount(page, panel);
  for (const [name, text] of Object.entries(values)) await typeInto(page, `${panel}-${name}`, text);
  await page.keyboard.press('Enter');
  await computed(page, panel, before);
}

// The program's one-line message without its name.
function messageOf(result, program) {
  assert.notEqual(result.status, 0);
  return result.err.split('\n')[0].slice(`${program}: `.length);
}

const messageBeside = (page, id) => page.textContent(`#${id}-message`);

describe('shuffles', () => {
  test('shows shuffle_stats’ table, a chart and its cut-off, from the address and from the keyboard', async () => {
    const page = await open('#shuffles?cards=52&shuffles=12');
    await computed(page, 'shuffles', 0);
    const rowsShown = () => page.$$eval('#shuffles-table tbody tr', (rows) => rows.map((row) => [...row.cells].map((c) => c.textContent).join(',')));
    const table = (cards, shuffles) => native('deck/shuffle_stats', ['--csv', cards, shuffles]).out.trimEnd().split('\n').slice(1);
    assert.deepEqual(await rowsShown(), table('52', '12'));
    assert.equal(await page.textContent('#shuffles-table tr.cutoff td'), '7');
    assert.match(await page.textContent('#shuffles-caption'), /Marked: 7 shuffles/);

    // The chart: the variation's blue and the cut-off's orange are drawn.
    const chart = await decode(page, await page.locator('#shuffles-chart canvas').screenshot());
    assert.ok(count(chart, (c) => near(c, [0, 114, 178], 30)) > 500, 'the total variation curve is drawn');
    assert.ok(count(chart, (c) => near(c, [230, 159, 0], 30)) > 100, 'the cut-off is marked');

    // Keyboard only: a new deck, compared again, and kept in the address.
    await submit(page, 'shuffles', { cards: '8', shuffles: '5' });
    assert.deepEqual(await rowsShown(), table('8', '5'));
    assert.equal(new URL(page.url()).hash, '#shuffles?cards=8&shuffles=5');
    await page.reload();
    await computed(page, 'shuffles', 0);
    assert.deepEqual(await rowsShown(), table('8', '5'));
    assert.equal(await page.inputValue('#shuffles-cards'), '8');
    await page.close();
  });

  test('shows shuffle_stats’ messages beside the control, and goes on working', async () => {
    const page = await open('#shuffles?cards=2001&shuffles=5');
    await computed(page, 'shuffles', 0);
    assert.equal(await messageBeside(page, 'shuffles-cards'), messageOf(native('deck/shuffle_stats', ['2001', '5']), 'shuffle_stats'));
    assert.equal(await page.getAttribute('#shuffles-cards', 'aria-invalid'), 'true');
    for (const [cards, shuffles, control] of [['12', '0', 'shuffles'], ['x', '3', 'cards'], ['5', '65', 'shuffles']]) {
      await submit(page, 'shuffles', { cards, shuffles });
      assert.equal(await messageBeside(page, `shuffles-${control}`), messageOf(native('deck/shuffle_stats', ['--', cards, shuffles]), 'shuffle_stats'), `${cards} ${shuffles}`);
    }
    await submit(page, 'shuffles', { cards: '3', shuffles: '2' });
    assert.equal(await messageBeside(page, 'shuffles-shuffles'), '');
    assert.equal(await page.locator('#shuffles-table tbody tr').count(), 2);
    await page.close();
  });

  test('a 2000-card table runs in the worker, with progress, and can be cancelled', async () => {
    const page = await open('#shuffles?cards=5&shuffles=3');
    await computed(page, 'shuffles', 0);
    const before = await computedCount(page, 'shuffles');
    await page.fill('#shuffles-cards', '2000');
    await page.fill('#shuffles-shuffles', '64');
    await page.click('#shuffles button[type=submit]');
    // The page stays responsive while the worker counts: the busy line
    // appears, and Cancel ends the work.
    await page.waitForSelector('#shuffles .busy:not([hidden])', { timeout: 5000 });
    assert.match(await page.textContent('#shuffles .busy'), /Counting every order of 2000 cards/);
    assert.equal(await page.locator('#shuffles .busy progress').count(), 1);
    await page.click('#shuffles .busy button');
    await page.waitForSelector('#shuffles .busy', { state: 'hidden' });
    void before;
    assert.equal(await page.locator('#shuffles-table tbody tr').count(), 3);
    // A fresh worker takes the next table.
    await submit(page, 'shuffles', { cards: '4', shuffles: '4' });
    assert.equal(await page.locator('#shuffles-table tbody tr').count(), 4);
    await page.close();
  });

  test('plays one riffle shuffle of a small deck from the engine’s outcomes', async (t) => {
    if (!engineCalls.includes('riffleOutcomes')) return t.skip('the engine has no riffleOutcomes call yet');
    const page = await open('#shuffles?cards=6&shuffles=3');
    await computed(page, 'shuffles', 0);
    await page.waitForFunction(() => /The shuffled deck: /.test(document.getElementById('shuffles-riffle').textContent), null, { timeout: 20000 });
    const order = (await page.textContent('#shuffles-riffle .stage')).match(/The shuffled deck: ([\d ]+)\./)[1].split(' ').map(Number);
    assert.deepEqual([...order].sort((a, b) => a - b), [1, 2, 3, 4, 5, 6]);
    await page.close();
  });
});

describe('mazes', () => {
  // The texts the page offers for download.
  async function download(page, id) {
    const [file] = await Promise.all([page.waitForEvent('download'), page.click(`#${id}`)]);
    const chunks = [];
    for await (const chunk of await file.createReadStream()) chunks.push(chunk);
    return { name: file.suggestedFilename(), bytes: Buffer.concat(chunks) };
  }

  test('draws maze_generate’s maze and maze_solve’s route, in the pictures’ colours, and offers them', async () => {
    const page = await open('#maze?seed=7&rows=41&cols=81&algorithm=backtracker');
    await computed(page, 'maze', 0);
    await page.waitForSelector('#maze-canvas[data-route=shown]');
    const maze = native('maze/maze_generate', ['--seed', '7', '--algorithm', 'backtracker', '41', '81']).out;
    const solved = native('maze/maze_solve', [], maze).out;
    assert.equal((await download(page, 'maze-download-text')).bytes.toString(), maze);
    assert.equal((await download(page, 'maze-download-solved')).bytes.toString(), solved);
    const routeCells = [...solved].filter((c) => c === '.').length;
    assert.match(await page.textContent('#maze-status'), new RegExp(`the shortest route has ${routeCells} cells`));

    // The canvas: the route's orange, black walls, white paths; the
    // margin's white around the maze.
    const shot = await decode(page, await page.locator('#maze-canvas').screenshot());
    const orange = count(shot, (c) => near(c, [230, 159, 0], 6));
    assert.ok(orange > 1000, `the route is drawn in (230, 159, 0): ${orange} pixels`);
    assert.ok(count(shot, (c) => near(c, [0, 0, 0], 6)) > orange, 'walls are black');

    // The PNG: maze_render's size at its default scale, 1024 / (81 + 4) = 12.
    const png = (await download(page, 'maze-download-png')).bytes;
    assert.equal(png.readUInt32BE(16), (81 + 4) * 12);
    assert.equal(png.readUInt32BE(20), (41 + 4) * 12);
    const picture = await decode(page, png);
    assert.deepEqual(picture.at(0, 0), [255, 255, 255], 'a white margin');
    await page.close();
  });

  test('generates from the keyboard, keeps it in the address, and reproduces it after a reload', async () => {
    const page = await open('#maze?seed=7&rows=41&cols=81&algorithm=backtracker');
    await computed(page, 'maze', 0);
    const before = await computedCount(page, 'maze');
    await typeInto(page, 'maze-rows', '15');
    await typeInto(page, 'maze-cols', '21');
    await typeInto(page, 'maze-seed', '12345678901234567890');
    await tabTo(page, 'maze-algorithm');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.inputValue('#maze-algorithm'), 'sidewinder');
    await tabTo(page, 'maze-seed');
    await page.keyboard.press('Enter');
    await computed(page, 'maze', before);
    const hash = '#maze?seed=12345678901234567890&rows=15&cols=21&algorithm=sidewinder';
    assert.equal(new URL(page.url()).hash, hash);
    const maze = native('maze/maze_generate', ['--seed', '12345678901234567890', '--algorithm', 'sidewinder', '15', '21']).out;
    const [file] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Tab').then(async () => {
      await tabTo(page, 'maze-download-text');
      await page.keyboard.press('Enter');
    })]);
    const chunks = [];
    for await (const chunk of await file.createReadStream()) chunks.push(chunk);
    assert.equal(Buffer.concat(chunks).toString(), maze);
    await page.reload();
    await computed(page, 'maze', 0);
    assert.equal(await page.inputValue('#maze-algorithm'), 'sidewinder');
    assert.equal(await page.inputValue('#maze-seed'), '12345678901234567890');
    await page.close();
  });

  test('shows maze_generate’s messages beside the control', async () => {
    const page = await open('#maze?seed=7&rows=4&cols=81&algorithm=backtracker');
    await computed(page, 'maze', 0);
    assert.equal(await messageBeside(page, 'maze-rows'), messageOf(native('maze/maze_generate', ['--seed', '7', '4', '81']), 'maze_generate'));
    for (const [seed, rows, cols, algorithm, control] of [
      ['x', '5', '5', 'backtracker', 'seed'],
      ['1', '5', '6', 'backtracker', 'cols'],
      ['1', '5', '5', 'maze-of-twisty-passages', 'algorithm'],
    ]) {
      const before = await computedCount(page, 'maze');
      await page.goto(`${server.url}#maze?seed=${seed}&rows=${rows}&cols=${cols}&algorithm=${algorithm}`);
      await computed(page, 'maze', before);
      const program = native('maze/maze_generate', ['--seed', seed, '--algorithm', algorithm, '--', rows, cols]);
      assert.equal(await messageBeside(page, `maze-${control}`), messageOf(program, 'maze_generate'), control);
    }
    await page.close();
  });

  test('a 2001 × 2001 maze stays responsive: zoom and pan redraw at once', async () => {
    const page = await open('#maze?seed=3&rows=2001&cols=2001&algorithm=backtracker');
    await computed(page, 'maze', 0);
    await page.waitForSelector('#maze-canvas[data-route=shown]', { timeout: 60000 });
    await page.focus('#maze-canvas');
    const frame = () => page.evaluate(() => new Promise((resolve) => {
      const start = performance.now();
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
    }));
    for (const key of ['+', '+', '+', 'ArrowLeft', 'ArrowDown', '-', '0']) {
      await page.keyboard.press(key);
      const ms = await frame();
      assert.ok(ms < 250, `a frame after ${key} took ${ms.toFixed(0)} ms`);
    }
    await page.keyboard.press('+');
    await page.keyboard.press('+');
    await page.keyboard.press('+');
    await page.keyboard.press('+');
    const shot = await decode(page, await page.locator('#maze-canvas').screenshot());
    // Zoomed in, the cells are big: a wall or a path fills whole pixel runs.
    assert.ok(count(shot, (c) => near(c, [0, 0, 0], 6)) > 1000);
    await page.close();
  });

  test('shows the search spreading layer by layer before the route', async (t) => {
    if (!engineCalls.includes('mazeSearch')) return t.skip('the engine has no mazeSearch call yet');
    const page = await open('#maze?seed=7&rows=41&cols=81&algorithm=backtracker');
    await page.fill('#maze-speed', '0'); // one layer a second: slow enough to catch
    await page.waitForSelector('#maze-canvas[data-maze=drawn]');
    await page.waitForFunction(() => /The search has reached/.test(document.getElementById('maze-status').textContent));
    const shot = await decode(page, await page.locator('#maze-canvas').screenshot());
    assert.ok(count(shot, (c) => near(c, [86, 180, 233], 6)) > 0, 'the frontier is drawn');
    assert.equal(await page.getAttribute('#maze-canvas', 'data-route'), null, 'the route waits for the search');
    await page.click('#maze-replay'); // skip
    await page.waitForSelector('#maze-canvas[data-route=shown]');
    await page.close();
  });
});

describe('functions', () => {
  // The plot's columns that hold more of the curve's blue than a line
  // across them would: a vertical stroke.
  function verticalStrokes(image) {
    const columns = [];
    for (let x = 0; x < image.width; ++x) {
      let n = 0;
      for (let y = 0; y < image.height; ++y) if (near(image.at(x, y), [0, 114, 178], 40)) ++n;
      if (n > 12) columns.push(x);
    }
    return columns;
  }

  test('plots the samples without strokes at the jumps and shows integrate’s value', async () => {
    for (const [name, lower, upper] of [
      ['unknown_function_3', '-10', '10'],
      ['heaviside_step_function', '-1', '1'],
      ['unknown_function_4', '-7', '13'],
      ['unknown_function_6', '0', '6'],
    ]) {
      const page = await open(`#functions?name=${name}&lower=${lower}&upper=${upper}`);
      await computed(page, 'functions', 0);
      const result = native('numeric/integrate', [name, lower, upper]);
      const [value, estimate] = result.out.trim().split('\t');
      assert.equal(Number(await page.textContent('#functions-value')), Number(value), name);
      assert.equal(Number(await page.textContent('#functions-estimate')), Number(estimate), name);
      assert.match(await page.textContent('#functions-met'), result.status === 0 ? /: met$/ : /not met/);
      const plot = await decode(page, await page.locator('#functions-chart canvas').screenshot());
      assert.ok(count(plot, (c) => near(c, [0, 114, 178], 40)) > 300, `${name}: the curve is drawn`);
      assert.deepEqual(verticalStrokes(plot), [], `${name}: no vertical stroke`);
      await page.close();
    }
  });

  test('a continuous function keeps its line whole', async () => {
    const page = await open('#functions?name=unknown_function_2&lower=-10&upper=10');
    await computed(page, 'functions', 0);
    const gaps = await page.evaluate(() => document.querySelector('#functions-chart').dataset.plotted);
    assert.equal(gaps, 'unknown_function_2');
    // The whole range is one unbroken piece: its blue reaches from the
    // left of the plot to the right.
    const plot = await decode(page, await page.locator('#functions-chart canvas').screenshot());
    const columns = new Set();
    for (let x = 0; x < plot.width; ++x) for (let y = 0; y < plot.height; ++y) if (near(plot.at(x, y), [0, 114, 178], 40)) columns.add(x);
    const xs = [...columns].sort((a, b) => a - b);
    let longestGap = 0;
    for (let i = 1; i < xs.length; ++i) longestGap = Math.max(longestGap, xs[i] - xs[i - 1]);
    assert.ok(longestGap <= 2, `the line has a gap of ${longestGap} pixels`);
    await page.close();
  });

  test('shows the messages beside the control, and the tolerance in the address', async () => {
    const page = await open('#functions?name=nope&lower=0&upper=1');
    await computed(page, 'functions', 0);
    assert.equal(await messageBeside(page, 'functions-name'), messageOf(native('numeric/plot_function', ['--data', 'nope', '0', '1', '1000', '-']), 'plot_function'));
    await page.goto(`${server.url}#functions?name=unknown_function_1&lower=0&upper=2`);
    await submit(page, 'functions', { upper: 'x' });
    assert.equal(await messageBeside(page, 'functions-upper'), messageOf(native('numeric/plot_function', ['--data', 'unknown_function_1', '0', 'x', '1000', '-']), 'plot_function'));
    await submit(page, 'functions', { upper: '2', tolerance: '1' });
    assert.equal(await messageBeside(page, 'functions-tolerance'), messageOf(native('numeric/integrate', ['--tolerance', '1', 'unknown_function_1', '0', '2']), 'integrate'));
    await submit(page, 'functions', { tolerance: '1e-6' });
    assert.equal(new URL(page.url()).hash, '#functions?name=unknown_function_1&lower=0&upper=2&tolerance=1e-6');
    await page.reload();
    await computed(page, 'functions', 0);
    assert.equal(await page.inputValue('#functions-tolerance'), '1e-6');
    assert.equal(Number(await page.textContent('#functions-value')), Number(native('numeric/integrate', ['--tolerance', '1e-6', 'unknown_function_1', '0', '2']).out.split('\t')[0]));
    await page.close();
  });
});

describe('numbers', () => {
  test('writes to_base’s text, from the address and from the keyboard, and its messages beside the control', async () => {
    const page = await open('#numbers?number=-255&base=16');
    await computed(page, 'numbers', 0);
    const shown = () => page.textContent('#numbers-result');
    assert.equal(await shown(), native('convert/to_base', ['--', '-255', '16']).out.trimEnd());
    for (const [number, base] of [['-9223372036854775808', '2'], ['9223372036854775807', '36'], ['0', '7']]) {
      await submit(page, 'numbers', { number, base });
      assert.equal(await shown(), native('convert/to_base', ['--', number, base]).out.trimEnd(), `${number} ${base}`);
      assert.equal(new URL(page.url()).hash, `#numbers?number=${number}&base=${base}`);
    }
    for (const [number, base, control] of [['255', '37', 'base'], ['12x', '10', 'number'], ['9223372036854775808', '10', 'number']]) {
      await submit(page, 'numbers', { number, base });
      assert.equal(await messageBeside(page, `numbers-${control}`), messageOf(native('convert/to_base', ['--', number, base]), 'to_base'), `${number} ${base}`);
    }
    await page.close();
  });

  test('shows the digit steps and their count as to_base --steps gives them', async (t) => {
    if (!engineCalls.includes('toBaseSteps')) return t.skip('the engine has no toBaseSteps call yet');
    const page = await open('#numbers?number=-255&base=16');
    await computed(page, 'numbers', 0);
    const [text, steps] = native('convert/to_base', ['--steps', '--', '-255', '16']).out.trimEnd().split('\n');
    assert.equal(await page.textContent('#numbers-result'), text);
    assert.match(await page.textContent('#numbers-steps caption'), new RegExp(`^${steps} digit steps`));
    assert.equal(await page.locator('#numbers-steps tbody tr').count(), Number(steps));
    await page.close();
  });
});

describe('the page', () => {
  test('every address reproduces its view after a reload', async () => {
    const views = {
      '#shuffles?cards=52&shuffles=12': '#shuffles-table tbody',
      '#maze?seed=7&rows=41&cols=81&algorithm=backtracker': '#maze-status',
      '#functions?name=unknown_function_3&lower=-10&upper=10': '#functions-integral',
      '#numbers?number=-255&base=16': '#numbers-result',
    };
    for (const [hash, shown] of Object.entries(views)) {
      const panel = hash.slice(1).split('?')[0];
      const page = await open(hash);
      await computed(page, panel, 0);
      const first = await page.textContent(shown);
      await page.reload();
      await computed(page, panel, 0);
      assert.equal(new URL(page.url()).hash, hash);
      assert.equal(await page.textContent(shown), first, hash);
      assert.equal(await page.isVisible(`#${panel}`), true);
      await page.close();
    }
  });

  test('every control can be reached with Tab, and the panels opened from the keyboard', async () => {
    const page = await open('#shuffles?cards=52&shuffles=12');
    await computed(page, 'shuffles', 0);
    for (const panel of ['shuffles', 'maze', 'functions', 'numbers']) {
      await tabTo(page, `nav-${panel}`);
      await page.keyboard.press('Enter');
      await page.waitForFunction((p) => !document.getElementById(p).hidden && document.getElementById(p).dataset.computed, panel);
      // Every control of the panel that is shown and enabled takes the
      // focus on the way through with Tab.
      const controls = await page.$$eval(`#${panel} :is(input, select, button, canvas[tabindex], a[href])`, (all) =>
        all.filter((e) => !e.disabled && e.offsetParent !== null).map((e) => e.id || e.textContent.trim()));
      const reached = new Set();
      for (let i = 0; i < 60; ++i) {
        await page.keyboard.press('Tab');
        reached.add(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent.trim()));
      }
      for (const control of controls) assert.ok(reached.has(control), `${panel}: Tab never reached ${control}`);
    }
    await page.close();
  });

  test('nothing went wrong on the way, and the page brought its icon', () => {
    assert.ok((server.requests.get('/icon.svg') ?? 0) >= 1);
    assert.deepEqual(problems, []);
  });
});
