// The engine off the main thread: loads etudes.js once and answers the
// page's calls by message. A message { id, call, args } gets
// { id, result } or { id, error }; typed arrays in a result are
// transferred, not copied. The first message the worker sends is
// { ready: true } or { failed: message }.
import { load } from '../etudes.js';

const loading = load();

loading.then(
  () => self.postMessage({ ready: true }),
  (error) => self.postMessage({ failed: String(error?.message ?? error) }),
);

self.onmessage = async ({ data: { id, call, args } }) => {
  try {
    const etudes = await loading;
    if (typeof etudes[call] !== 'function') throw new Error(`${call} is not available in this build`);
    const result = etudes[call](...args);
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
