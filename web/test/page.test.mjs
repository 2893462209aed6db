// The playground in Chromium, against the native programs: each panel
// driven through its controls (by the keyboard alone where that is the
// point), what it shows compared with the program's output for the same
// input, the address reproducing the view after a reload, the engine's
// messages beside the controls, and the screenshots' pixels. Along the way
// no console error and no failed request.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchChromium, runNative as native, serve, webDir } from './browser.mjs';
import { count, decode, near } from './page-pixels.mjs';

let server;
let browser;
const problems = [];

before(async () => {
  server = await serve(webDir);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A new page at the address `hash`, recording problems. A request that
// leaving the document cuts short is no problem of the page's. Chromium
// fetches the tab's icon on its own, late, and drops that fetch whenever
// the document goes away, sometimes reporting it only after the reload has
// finished; that the icon is served at all is checked on its own below.
// `init`, a function, runs in the page before its own scripts.
async function open(hash, init) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 }, acceptDownloads: true });
  if (init) await page.addInitScript(init);
  let leaving = false;
  const close = page.close.bind(page);
  page.close = (...args) => {
    leaving = true;
    return close(...args);
  };
  for (const method of ['reload', 'goto']) {
    const original = page[method].bind(page);
    page[method] = async (...args) => {
      leaving = true;
      try {
        return await original(...args);
      } finally {
        leaving = false;
      }
    };
  }
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => {
    const aborted = request.failure()?.errorText === 'net::ERR_ABORTED';
    if (!(aborted && (leaving || new URL(request.url()).pathname === '/icon.svg')))
      problems.push(`request failed: ${request.url()} ${request.failure()?.errorText}`);
  });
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

  test('plays one riffle shuffle of a small deck from the engine’s outcomes', async () => {
    // The deck shown at the end of the animation.
    const played = async (page) => {
      await page.waitForFunction(() => document.getElementById('shuffles-riffle').dataset.played === 'done', null, { timeout: 20000 });
      return (await page.textContent('#shuffles-riffle .stage')).match(/The shuffled deck: ([\d ]+)\./)[1].split(' ').map(Number);
    };
    // A riffle: the cards of an upper packet 1 .. k and of a lower one
    // k + 1 .. n, both non-empty, each in its order.
    const isRiffle = (order) =>
      order.some((_, k) => k > 0 && order.filter((c) => c <= k).every((c, i) => c === i + 1) && order.filter((c) => c > k).every((c, i) => c === k + i + 1));
    const page = await open('#shuffles?cards=6&shuffles=3');
    await computed(page, 'shuffles', 0);
    let order = await played(page);
    assert.deepEqual([...order].sort((a, b) => a - b), [1, 2, 3, 4, 5, 6]);
    assert.ok(isRiffle(order), String(order));
    // Five cards, chosen by keyboard: one of shuffle_demo's 5-card lines.
    const demo = native('deck/shuffle_demo', []).out.split('*** size = 5***\n')[1].trim().split('\n')
      .map((line) => [...line.slice(1, -1)].map((c) => 'A2345'.indexOf(c) + 1).join(' '));
    await tabTo(page, 'shuffles-riffle-cards');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.inputValue('#shuffles-riffle-cards'), '5');
    for (let i = 0; i < 3; ++i) {
      order = await played(page);
      assert.ok(demo.includes(order.join(' ')), String(order));
      await tabTo(page, 'shuffles-riffle-again');
      await page.keyboard.press('Enter');
    }
    // The size chosen stays for a big deck; a big deck's panel opened anew
    // plays a small deck of its own.
    await submit(page, 'shuffles', { cards: '52', shuffles: '8' });
    assert.equal((await played(page)).length, 5);
    await page.close();
    const big = await open('#shuffles?cards=52&shuffles=12');
    await computed(big, 'shuffles', 0);
    order = await played(big);
    assert.equal(order.length, 8);
    assert.ok(isRiffle(order), String(order));
    await big.close();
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

  // Responsive by construction, not by a timing: whatever the zoom, the
  // canvas holds only what its box shows, never a picture of the whole maze.
  test('a 2001 × 2001 maze stays responsive: zoom and pan draw only what is visible', async () => {
    const page = await open('#maze?seed=3&rows=2001&cols=2001&algorithm=backtracker');
    await computed(page, 'maze', 0);
    await page.waitForSelector('#maze-canvas[data-route=shown]', { timeout: 60000 });
    await page.focus('#maze-canvas');
    const drawn = () => page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(() => {
        const canvas = document.getElementById('maze-canvas');
        const box = Math.ceil(canvas.clientWidth * devicePixelRatio) * Math.ceil(canvas.clientHeight * devicePixelRatio);
        resolve({ pixels: canvas.width * canvas.height, box });
      }));
    }));
    for (const key of ['+', '+', '+', 'ArrowLeft', 'ArrowDown', '-', '0']) {
      await page.keyboard.press(key);
      const { pixels, box } = await drawn();
      assert.ok(pixels <= box && pixels < 2001 * 2001, `after ${key} the canvas holds ${pixels} pixels for a box of ${box}`);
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

  // However large the maze, the page's thread is never held for long: the
  // engine makes the maze in its worker and sends it to the painter's, which
  // paints and plays it, so that only messages reach the page. Measured as
  // the browser measures it, with a PerformanceObserver of long tasks: from
  // the page's load on (before it, the browser lays out the page and
  // evaluates its modules, whatever the maze), none may pass 100 ms while
  // an 8001 × 8001 maze is made, drawn, searched, panned and zoomed.
  test('an 8001 × 8001 maze never holds the page’s thread for 100 ms', async () => {
    const page = await open('#maze?seed=3&rows=8001&cols=8001&algorithm=backtracker', () => {
      window.longTasks = [];
      new PerformanceObserver((list) => {
        for (const task of list.getEntries())
          window.longTasks.push({ start: Math.round(task.startTime), duration: Math.round(task.duration) });
      }).observe({ type: 'longtask', buffered: true });
    });
    await computed(page, 'maze', 0);
    await page.waitForSelector('#maze-canvas[data-maze=drawn]', { timeout: 120000 });
    assert.equal(await page.textContent('#maze-rows-message'), '');
    await page.waitForFunction(() => /The search has reached/.test(document.getElementById('maze-status').textContent), null, { timeout: 60000 });
    await page.click('#maze-replay'); // skip the rest of the search
    await page.waitForSelector('#maze-canvas[data-route=shown]', { timeout: 120000 });
    await page.focus('#maze-canvas');
    for (const key of ['+', '+', 'ArrowLeft', 'ArrowDown', '-', '0']) await page.keyboard.press(key);
    await page.click('#maze-replay'); // and play it again
    await page.waitForFunction(() => /The search has reached/.test(document.getElementById('maze-status').textContent), null, { timeout: 60000 });
    // Let what is under way finish, and the observer report.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
    const { loaded, tasks } = await page.evaluate(() => ({
      loaded: performance.getEntriesByType('navigation')[0].loadEventEnd,
      tasks: window.longTasks,
    }));
    const held = tasks.filter((task) => task.start >= loaded).map((task) => task.duration);
    assert.ok(loaded > 0);
    assert.ok(Math.max(0, ...held) <= 100, `the page's thread was held for ${held.join(', ')} ms`);
    assert.match(await page.textContent('#maze-status'), /The search has reached|the shortest route has/);
    await page.close();
  });

  test('shows the search spreading layer by layer before the route', async () => {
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
  // The plot's columns with a run of the curve's blue taller than a dot
  // (9 pixels) and a line across them: a vertical stroke.
  function verticalStrokes(image) {
    const columns = [];
    for (let x = 0; x < image.width; ++x) {
      let run = 0;
      let longest = 0;
      for (let y = 0; y < image.height; ++y) {
        run = near(image.at(x, y), [0, 114, 178], 40) ? run + 1 : 0;
        longest = Math.max(longest, run);
      }
      if (longest > 14) columns.push(x);
    }
    return columns;
  }

  // The colour of the plot's canvas at the point (x, y) of its scales.
  async function colourAt(page, plot, x, y) {
    const [px, py] = await page.evaluate(([x, y]) => {
      const u = document.getElementById('functions-chart').chart;
      const canvas = document.querySelector('#functions-chart canvas').getBoundingClientRect();
      const over = u.over.getBoundingClientRect();
      return [over.left - canvas.left + u.valToPos(x, 'x'), over.top - canvas.top + u.valToPos(y, 'y')];
    }, [x, y]);
    return plot.at(Math.round(px), Math.round(py));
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

  test('marks each jump with a filled dot at its value and open dots at its limits, and π ticks', async () => {
    const page = await open('#functions?name=heaviside_step_function&lower=-1&upper=1');
    await computed(page, 'functions', 0);
    const plot = await decode(page, await page.locator('#functions-chart canvas').screenshot());
    const blue = (c) => near(c, [0, 114, 178], 40);
    // heaviside_step_function: 0.5 at 0 (filled), 0 and 1 beside it (open).
    assert.ok(blue(await colourAt(page, plot, 0, 0.5)), 'a filled dot at (0, 0.5)');
    for (const y of [0, 1]) assert.ok(near(await colourAt(page, plot, 0, y), [255, 255, 255], 30), `an open dot at (0, ${y})`);
    assert.match(await page.getAttribute('#functions-chart', 'aria-label'), /jumps at 0$/);
    await page.goto(`${server.url}#functions?name=unknown_function_4&lower=-7&upper=13`);
    await computed(page, 'functions', 0);
    assert.match(await page.getAttribute('#functions-chart', 'aria-label'), /ticks at -2π, -π, 0, π, 2π, 3π, 4π; it jumps at -6.283, 0, 6.283, 12.57$/);
    await page.close();
  });

  test('says so where plot_function and integrate read a name as two functions', async () => {
    const page = await open('#functions?name=unknown_function_6&lower=0&upper=10');
    await computed(page, 'functions', 0);
    assert.match(await page.textContent('#functions-integral .note'), /held in steps.*interpolated/);
    assert.doesNotMatch(await page.textContent('#functions-caption'), /shaded/);
    await page.close();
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

  test('shows the digit steps and their count as to_base --steps gives them', async () => {
    const page = await open('#numbers?number=-255&base=16');
    await computed(page, 'numbers', 0);
    const [text, steps] = native('convert/to_base', ['--steps', '--', '-255', '16']).out.trimEnd().split('\n');
    assert.equal(await page.textContent('#numbers-result'), text);
    assert.match(await page.textContent('#numbers-steps caption'), new RegExp(`^${steps} digit steps`));
    assert.equal(await page.locator('#numbers-steps tbody tr').count(), Number(steps));
    // Each step with the number it was handed and the digit it writes.
    const rows = await page.$$eval('#numbers-steps tbody tr', (all) => all.map((row) => [...row.cells].map((c) => c.textContent)));
    assert.deepEqual(rows, [['1', '255', 'F', '255 = 16 × 15 + F'], ['2', '15', 'F', '15 = 16 × 0 + F']]);
    await submit(page, 'numbers', { number: '-9223372036854775808', base: '2' });
    assert.equal(await page.locator('#numbers-steps tbody tr').count(), 64);
    await page.close();
  });
});

describe('the page', () => {
  // The messages the page shows beside its controls, by control.
  const messagesShown = (page) => page.$$eval('.message', (all) => all.filter((m) => m.textContent).map((m) => `${m.id}: ${m.textContent}`));
  const panelDefaults = {
    shuffles: '#shuffles?cards=52&shuffles=12',
    maze: '#maze?seed=7&rows=41&cols=81&algorithm=backtracker',
    functions: '#functions?name=unknown_function_3&lower=-10&upper=10',
    numbers: '#numbers?number=-255&base=16',
  };

  test('opens at its front door as a person does: the bare address, then each tab, every panel computing its defaults', async () => {
    const page = await open('');
    await computed(page, 'shuffles', 0);
    assert.deepEqual(await messagesShown(page), []);
    assert.equal(new URL(page.url()).hash, panelDefaults.shuffles);
    assert.ok((await page.locator('#shuffles-table tbody tr').count()) > 0);
    for (const panel of Object.keys(panelDefaults)) {
      const before = await computedCount(page, panel);
      await page.click(`#nav-${panel}`);
      if (panel !== 'shuffles') await computed(page, panel, before);
      assert.equal(await page.isVisible(`#${panel}`), true, panel);
      assert.equal(new URL(page.url()).hash, panelDefaults[panel]);
      assert.deepEqual(await messagesShown(page), [], panel);
    }
    // Back to a tab already opened: what it showed stays, computed once.
    const shuffled = await computedCount(page, 'shuffles');
    await page.click('#nav-shuffles');
    assert.equal(new URL(page.url()).hash, panelDefaults.shuffles);
    assert.equal(await computedCount(page, 'shuffles'), shuffled);
    await page.close();
    // A bare #name, typed or followed from a link, opens that panel's defaults.
    for (const panel of Object.keys(panelDefaults)) {
      const bare = await open(`#${panel}`);
      await computed(bare, panel, 0);
      assert.equal(new URL(bare.url()).hash, panelDefaults[panel]);
      assert.deepEqual(await messagesShown(bare), [], panel);
      await bare.close();
    }
  });

  test('every address reproduces its view after a reload', async () => {
    const views = {
      '#shuffles?cards=52&shuffles=12': '#shuffles-table tbody',
      '#maze?seed=7&rows=41&cols=81&algorithm=backtracker': '#maze-status',
      '#functions?name=unknown_function_3&lower=-10&upper=10': '#functions-integral',
      '#numbers?number=-255&base=16': '#numbers-result',
    };
    // The maze's status line follows the search until the route is shown.
    const settled = (page, panel) => (panel === 'maze' ? page.waitForSelector('#maze-canvas[data-route=shown]') : null);
    for (const [hash, shown] of Object.entries(views)) {
      const panel = hash.slice(1).split('?')[0];
      const page = await open(hash);
      await computed(page, panel, 0);
      await settled(page, panel);
      const first = await page.textContent(shown);
      await page.reload();
      await computed(page, panel, 0);
      await settled(page, panel);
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
