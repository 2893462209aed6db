// The page's handle on the engine: a Web Worker running etudes.js, so that
// a long call (a 2000-card table, a 2001 × 2001 maze) leaves the page
// responsive. Each panel has its own, so that cancelling one panel's work
// leaves the others' alone; cancelling ends the worker and starts a new one.

export class Cancelled extends Error {
  constructor() {
    super('cancelled');
    this.name = 'Cancelled';
  }
}

export class Engine {
  constructor() {
    this.start();
  }

  start() {
    this.worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
    this.pending = new Map();
    this.nextId = 1;
    this.ready = new Promise((resolve, reject) => {
      this.worker.onmessage = ({ data }) => {
        if ('ready' in data) resolve();
        else if ('failed' in data) reject(new Error(`the engine did not load: ${data.failed}`));
        else this.settle(data);
      };
      this.worker.onerror = (event) => {
        event.preventDefault();
        const error = new Error(`the engine stopped: ${event.message || 'an error in its worker'}`);
        reject(error);
        for (const { reject: fail } of this.pending.values()) fail(error);
        this.pending.clear();
      };
    });
    // A failed load is reported through the calls that wait for it.
    this.ready.catch(() => {});
  }

  settle({ id, result, error, progress }) {
    const waiting = this.pending.get(id);
    if (!waiting) return;
    if (progress !== undefined) {
      waiting.progress?.(progress);
      return;
    }
    this.pending.delete(id);
    if (error !== undefined) waiting.reject(new Error(error));
    else waiting.resolve(result);
  }

  // Resolves to etudes[name](...args), or rejects with its Error (the
  // program's message) or with Cancelled.
  async call(name, ...args) {
    await this.ready;
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.pending.set(id, { resolve, reject });
      this.worker.postMessage({ id, call: name, args });
    });
  }

  // Resolves to the worker's job `name` (worker.js) run on args, or
  // rejects as call does; progress(stage) is called as each stage ends,
  // and `port` (a MessagePort, transferred) takes what the job sends
  // elsewhere.
  async job(name, args, progress, port) {
    await this.ready;
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.pending.set(id, { resolve, reject, progress });
      this.worker.postMessage({ id, job: name, args, port }, port ? [port] : []);
    });
  }

  // Ends whatever the worker is doing: every waiting call rejects with
  // Cancelled, and a fresh worker takes the next calls.
  cancel() {
    this.worker.terminate();
    for (const { reject } of this.pending.values()) reject(new Cancelled());
    this.pending.clear();
    this.start();
  }
}
