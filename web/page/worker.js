// The engine off the main thread: loads etudes.js once and answers the
// page's calls by message. A message { id, call, args } gets
// { id, result } or { id, error }; typed arrays in a result are
// transferred, not copied. A message { id, job, args, port } runs one of
// the page's jobs below instead, which may first send { id, progress } for
// each stage it finishes, and may send what is too large for the page's
// thread on `port` (a MessagePort to another worker). The first message the
// worker sends is { ready: true } or { failed: message }.
import { load } from '../etudes.js';

const loading = load();

loading.then(
  () => self.postMessage({ ready: true }),
  (error) => self.postMessage({ failed: String(error?.message ?? error) }),
);

const encoder = new TextEncoder();

// Jobs made of several calls whose answers are too large for the page's
// thread: a string of a few hundred megabytes takes it seconds to receive,
// and even arrays handed over whole make it collect their garbage. They
// go elsewhere, as bytes, transferred.
const jobs = {
  // The maze panel's maze: maze_generate's text, maze_solve's and the
  // search's record go to the painter (maze-painter.js) on `port`; the
  // page gets the maze's size.
  mazeScene(etudes, progress, port, state) {
    const text = etudes.mazeGenerate(state);
    progress(1);
    const solved = etudes.mazeSolve(text);
    progress(2);
    const { cells, layers } = etudes.mazeSearch(text);
    const cols = text.indexOf('\n');
    const size = { rows: text.length / (cols + 1), cols, layers: layers.length - 1 };
    const scene = { text: encoder.encode(text), solved: encoder.encode(solved), cells, layers };
    port.postMessage(scene, transferables(scene)); // (the arrays are no longer usable here)
    return size;
  },
};

self.onmessage = async ({ data: { id, call, job, args, port } }) => {
  try {
    const etudes = await loading;
    let result;
    if (job !== undefined) {
      if (!Object.hasOwn(jobs, job)) throw new Error(`${job} is not available in this build`);
      result = jobs[job](etudes, (stage) => self.postMessage({ id, progress: stage }), port, ...args);
    } else {
      if (typeof etudes[call] !== 'function') throw new Error(`${call} is not available in this build`);
      result = etudes[call](...args);
    }
    self.postMessage({ id, result }, transferables(result));
  } catch (error) {
    self.postMessage({ id, error: String(error?.message ?? error) });
  }
};

// The buffers of the typed arrays in a result, one level deep.
function transferables(result) {
  if (result === null || typeof result !== 'object') return [];
  const values = ArrayBuffer.isView(result) ? [result] : Object.values(result);
  const buffers = new Set();
  for (const value of values) if (ArrayBuffer.isView(value)) buffers.add(value.buffer);
  return [...buffers];
}
