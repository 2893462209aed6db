// The suite's JavaScript calls over its WebAssembly engine (web/engine.cpp).
//
//   import { load } from './etudes.js';
//   const etudes = await load();          // fetches and instantiates etudes.wasm once
//   etudes.shuffleStats(52, 12)           // the text of `shuffle_stats --csv 52 12`
//   etudes.toBase(-255n, 16)              // the text of `to_base -255 16`: "-FF\n"
//
// Each call gives the program's standard output, byte for byte. A call the
// program would refuse throws an Error whose message is the program's
// message without its name ("base must be a whole number from 2 to 36:
// '37'"); a call that runs out of memory throws Error("out of memory"), and
// the module stays usable. The operands reach the engine as the texts the
// program would get as arguments, String(value): a BigInt or a whole number
// reads as the program reads its decimal, and anything else is refused as
// the program refuses that text.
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
    toBase: (number, base) => call(engine, engine._etudes_to_base, [number, base]),
    // To come, with the programs' cores they need:
    //   mazeGenerate({ seed, rows, cols, algorithm }), mazeSolve(text),
    //   integrate(name, lower, upper, tolerance), sample(name, lower, upper, n),
    //   functions()
  });
  engines.set(api, engine);
  return api;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Calls an entry point with the operands' texts and turns its reply (the
// convention of web/engine.cpp) into the answer or a thrown Error.
function call(engine, entry, operands) {
  const texts = [];
  try {
    const args = [];
    for (const operand of operands) {
      const bytes = encoder.encode(String(operand));
      const at = engine._malloc(Math.max(bytes.length, 1));
      if (at === 0) throw new Error('out of memory');
      texts.push(at);
      engine.HEAPU8.set(bytes, at);
      args.push(at, bytes.length);
    }
    const reply = entry(...args);
    try {
      const view = new DataView(engine.HEAPU8.buffer);
      const status = view.getUint32(reply, true);
      const size = view.getUint32(reply + 4, true);
      const text = decoder.decode(engine.HEAPU8.subarray(reply + 8, reply + 8 + size));
      if (status !== 0) throw new Error(text);
      return text;
    } finally {
      engine._etudes_release(reply);
    }
  } finally {
    for (const text of texts) engine._free(text);
  }
}
