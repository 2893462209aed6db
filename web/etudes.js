// The suite's JavaScript calls over its WebAssembly engine (web/engine.cpp).
//
//   import { load } from './etudes.js';
//   const etudes = await load();          // fetches and instantiates etudes.wasm once
//   etudes.shuffleStats(52, 12)           // the text of `shuffle_stats --csv 52 12`
//   etudes.toBase(-255n, 16)              // the text of `to_base -255 16`: "-FF\n"
//   etudes.mazeGenerate({ seed: 7n, rows: 11, cols: 21, algorithm: 'sidewinder' })
//                                         // the text of `maze_generate --seed 7
//                                         // --algorithm sidewinder 11 21`
//   etudes.mazeSolve(text)                // the text `maze_solve` writes for that maze
//   etudes.integrate('unknown_function_7', 0, Math.PI, 1e-12)
//                                         // { value, estimate, met }: what
//                                         // `integrate --tolerance 1e-12
//                                         // unknown_function_7 0 3.14...` prints
//   etudes.sample('unknown_function_3', -10, 10, 1000)
//                                         // { x, y }: Float64Arrays of the points of
//                                         // `plot_function --data unknown_function_3
//                                         // -10 10 1000 -`
//   etudes.functions()                    // [{ name, description, period }]: the
//                                         // lines of `plot_function --list`
//
// Beyond the programs' output, the steps behind it, for the playground:
//
//   etudes.toBaseSteps(-255n, 16)         // { text, steps }: the text of `to_base
//                                         // --steps -255 16` ("-FF\n2\n") and a
//                                         // BigInt64Array of the number each digit
//                                         // step's hook was handed: [255n, 15n]
//   etudes.mazeSearch(text)               // { cells, layers }: maze_solve's search,
//                                         // Uint32Arrays (below)
//   etudes.riffleOutcomes(4)              // [{ cut, order }, ...]: every outcome of
//                                         // one riffle shuffle of cards 1 to 4,
//                                         // as deck_shuffle's shuffle lists them
//   etudes.plotMarks('heaviside_step_function', -1, 1, 1000)
//                                         // { jumps, ticks, ... }: what
//                                         // plot_function's pictures mark (below)
//
// Each call gives the program's standard output, byte for byte. A call the
// program would refuse throws an Error whose message is the program's
// message without its name ("base must be a whole number from 2 to 36:
// '37'"); a call that runs out of memory throws Error("out of memory"), and
// the module stays usable. The operands reach the engine as the texts the
// program would get as arguments, String(value) (with -0 as "-0"): a
// BigInt or a number reads as the program reads its decimal, and anything
// else is refused as the program refuses that text.
//
// mazeGenerate's algorithm is "backtracker" unless given; without a seed,
// one is drawn from the browser's random source, as maze_generate draws
// one from the system's. A number holds a seed exactly only up to 2^53: a
// BigInt takes all 64 bits. mazeSolve reads its maze as maze_solve reads
// standard input ("cannot load standard input: line 2 has 4 cells, line 1
// has 5").
//
// integrate's tolerance is integrate's default (1e-10) unless given. value
// is the double integrate prints with 17 digits, estimate the number it
// prints with 3 (rounded up, so never below the error bound it stands
// for), and met whether integrate would exit with status 0 (false: status
// 3, the tolerance not reached).
//
// sample reads its operands as plot_function reads them, and its names as
// plot_function does: unknown_function_6 is the force curve held in steps
// (plot_functions'), while integrate takes it for the interpolated one
// (sample_functions'), as the program integrate does. functions() gives
// plot_function's list, the one whose names sample takes;
// functions('integrate') gives integrate's, which differs in what it says of
// unknown_function_6. Each entry's period is that of the function's shape
// (2π for the waves, 10 for the interpolated force curve), 0 for a function
// that does not repeat.
//
// mazeSearch reads its maze as mazeSolve does and refuses what it refuses.
// cells holds the offsets in the text of the cells maze_solve's
// breadth-first search reached, in the order it reached them, the entrance
// first; the cells at distance d from the entrance are cells[layers[d]] up
// to cells[layers[d + 1]], and the last of layers is cells.length. The
// search stops once it has found the whole layer of the exit, so the last
// layer holds the exit, maze_solve --length - 1 steps away.
//
// riffleOutcomes takes 1 to 12 cards (shuffle_stats' words for anything
// else: "CARDS '13': beyond the limit of 12"): each outcome is the cut (the
// cards in the upper packet, the top 1 to cut) and the order of the cards
// from the top after the drop, for every cut that leaves cards in both
// packets, from the largest upper packet down, and each of its
// interleavings in deck_shuffle's order: 2^n - 2 of them, those
// `shuffle_demo` prints for 2 to 5 cards.
//
// plotMarks takes sample's operands (and refuses them in the same words)
// and gives what plot_function's pictures show beside those samples:
// { jumps: [{ at, value, before, after, firstAt, firstAfter, label }],
// jumpsLeftOut, ticks: [{ at, label }], from, to, samplesPerPeriod,
// notNumbers }. Each jump, in the samples' order, has the function's value
// at `at` and its limits on the side of the samples before and after; the
// samples from index firstAt up to firstAfter lie at the jump, so a line
// through them breaks between firstAt - 1 and firstAfter; label is the
// picture's "(0, 0.5)" where there are at most 3 jumps. jumpsLeftOut: more
// than 100 jumps, none listed. ticks: multiples of π ("-3π", "π/2") for the
// functions of period 2π. from and to: the range a picture shows.
//
// em++ appends this file to the loader it generates (--extern-post-js), so
// that etudes.js is one ES module; createEngine is that loader's factory,
// which instantiates the .wasm.

let loading = null;

// The calls, once the engine is instantiated; the same object every time.
// A load that failed (the .wasm unreachable) is tried again by the next call.
export function load() {
  loading ??= createEngine({
    // The .wasm beside this module, wherever the page that imports it is.
    locateFile: (file) => new URL(file, import.meta.url).href,
  }).then(calls, (error) => {
    loading = null;
    throw error;
  });
  return loading;
}

// The engine's allocation hooks, for the tests only: liveBlocks() counts the
// blocks allocated and not yet freed; failAllocation(n, { every }) makes the
// allocation after n more fail (and with every, all after it too);
// failAllocation(-1) ends that.
export async function testHooks() {
  const engine = engines.get(await load());
  return {
    liveBlocks: () => engine._etudes_live_blocks(),
    failAllocation: (succeeding, { every = false } = {}) =>
      engine._etudes_fail_allocation(succeeding, every),
  };
}

const engines = new WeakMap();

function calls(engine) {
  const api = Object.freeze({
    shuffleStats: (cards, shuffles) => call(engine, engine._etudes_shuffle_stats, [cards, shuffles]),
    riffleOutcomes: (cards) => call(engine, engine._etudes_riffle_outcomes, [cards], outcomes),
    toBase: (number, base) => call(engine, engine._etudes_to_base, [number, base]),
    toBaseSteps: (number, base) => call(engine, engine._etudes_to_base_steps, [number, base], digitSteps),
    mazeGenerate: ({ seed = randomSeed(), rows, cols, algorithm = 'backtracker' }) =>
      call(engine, engine._etudes_maze_generate, [seed, algorithm, rows, cols]),
    mazeSolve: (text) => call(engine, engine._etudes_maze_solve, [text]),
    mazeSearch: (text) => call(engine, engine._etudes_maze_search, [text], searchRecord),
    integrate: (name, lower, upper, tolerance) =>
      call(engine, engine._etudes_integrate, [name, lower, upper, tolerance], integrateNumbers),
    sample: (name, lower, upper, n) => call(engine, engine._etudes_sample, [name, lower, upper, n], samples),
    plotMarks: (name, lower, upper, n) => call(engine, engine._etudes_plot_marks, [name, lower, upper, n], json),
    functions: (program = 'plot_function') => call(engine, engine._etudes_functions, [program], json),
  });
  engines.set(api, engine);
  return api;
}

// A seed of 64 random bits.
function randomSeed() {
  return crypto.getRandomValues(new BigUint64Array(1))[0];
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// An operand's text, as a program would get it; -0 keeps its sign.
function operandText(value) {
  return Object.is(value, -0) ? '-0' : String(value);
}

// Copies an operand's UTF-8 bytes into the engine's memory: its address (0
// when it cannot be had) and size. An ASCII text is encoded straight into
// that memory; any other is encoded first, to learn its size.
function copyIn(engine, text) {
  let at = engine._malloc(Math.max(text.length, 1));
  if (at === 0) return [0, 0];
  const { read, written } = encoder.encodeInto(text, engine.HEAPU8.subarray(at, at + text.length));
  if (read === text.length) return [at, written];
  engine._free(at);
  const bytes = encoder.encode(text);
  at = engine._malloc(Math.max(bytes.length, 1));
  if (at !== 0) engine.HEAPU8.set(bytes, at);
  return [at, bytes.length];
}

// The answer of most calls: the program's text. A text longer than the
// browser's longest string (2^29 - 24 UTF-16 units in Chromium) decodes
// to less than a third of its bytes (Chromium gives ""): that is out of
// memory too.
function text(engine, at, size) {
  const decoded = decoder.decode(engine.HEAPU8.subarray(at, at + size));
  if (decoded.length * 3 < size) throw new Error('out of memory');
  return decoded;
}

// integrate's answer: two doubles and a flag (web/engine.cpp).
function integrateNumbers(engine, at) {
  const view = new DataView(engine.HEAPU8.buffer, at, 24);
  return { value: view.getFloat64(0, true), estimate: view.getFloat64(8, true), met: view.getUint32(16, true) === 1 };
}

// sample's answer: n doubles x, then n doubles y, copied out of the
// engine's memory (web/engine.cpp).
function samples(engine, at, size) {
  const n = size / 16;
  const doubles = new Float64Array(engine.HEAPU8.buffer, at, 2 * n);
  return { x: doubles.slice(0, n), y: doubles.slice(n) };
}

// riffleOutcomes' answer: each outcome's cut and cards (web/engine.cpp).
function outcomes(engine, at) {
  const [count, cards] = new Uint32Array(engine.HEAPU8.buffer, at, 2);
  const bytes = engine.HEAPU8.subarray(at + 8, at + 8 + count * (cards + 1));
  const list = [];
  for (let i = 0; i < bytes.length; i += cards + 1) list.push({ cut: bytes[i], order: Array.from(bytes.subarray(i + 1, i + 1 + cards)) });
  return list;
}

// toBaseSteps' answer: the numbers the digit steps were handed (int64) and
// to_base --steps' text (web/engine.cpp).
function digitSteps(engine, at) {
  const [count, size] = new Uint32Array(engine.HEAPU8.buffer, at, 2);
  const steps = new BigInt64Array(engine.HEAPU8.buffer, at + 8, count).slice();
  return { text: text(engine, at + 8 + 8 * count, size), steps };
}

// mazeSearch's answer: the counts, the cells and the layers' starts, all
// uint32 (web/engine.cpp), copied out of the engine's memory.
function searchRecord(engine, at) {
  const [cellCount, layerCount] = new Uint32Array(engine.HEAPU8.buffer, at, 2);
  const numbers = new Uint32Array(engine.HEAPU8.buffer, at + 8, cellCount + layerCount);
  return { cells: numbers.slice(0, cellCount), layers: numbers.slice(cellCount) };
}

// An answer written as JSON.
function json(engine, at, size) {
  return JSON.parse(text(engine, at, size));
}

// Calls an entry point with the operands' texts (an undefined operand is
// absent: address 0) and turns its reply (the convention of
// web/engine.cpp) into the answer, read by `answer`, or a thrown Error.
function call(engine, entry, operands, answer = text) {
  const texts = [];
  try {
    const args = [];
    for (const operand of operands) {
      if (operand === undefined) {
        args.push(0, 0);
        continue;
      }
      const [at, size] = copyIn(engine, operandText(operand));
      if (at === 0) throw new Error('out of memory');
      texts.push(at);
      args.push(at, size);
    }
    const reply = entry(...args);
    try {
      const view = new DataView(engine.HEAPU8.buffer);
      const status = view.getUint32(reply, true);
      const size = view.getUint32(reply + 4, true);
      if (status !== 0) throw new Error(text(engine, reply + 8, size));
      return answer(engine, reply + 8, size);
    } finally {
      engine._etudes_release(reply);
    }
  } finally {
    for (const at of texts) engine._free(at);
  }
}
