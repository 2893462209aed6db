// What the playground's browser tests and its screenshots share: a static
// server for build/web/ on 127.0.0.1 that also stands in for the engine's
// calls this build does not have yet, answering them from the native
// programs, and helpers to open the page at an address.
//
// The stand-in: /etudes.js is served as a module that loads the real
// etudes.js (the same bytes, from /etudes-engine.js) and adds, for each call
// of the engine's interface that the real module lacks, one that asks the
// server, which runs the native program of the release build and replies
// with its output in the call's own form. A call the real module has is
// never stood in for; `standIns` records the ones that were.
import { spawnSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';

import { launchChromium, nativeDir, openPage, webDir } from './browser.mjs';

export { launchChromium, openPage, webDir };

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

// Runs a native program: { status, out, err }.
export function native(program, args, input) {
  const result = spawnSync(path.join(nativeDir, program), args, { input, encoding: 'utf8', maxBuffer: 1 << 30 });
  if (result.error) throw result.error;
  return { status: result.status, out: result.stdout, err: result.stderr };
}

// The program's one-line message without its name, as the engine's Error
// carries it.
function message(program, err) {
  const name = path.basename(program);
  return err.split('\n')[0].replace(`${name}: `, '');
}

// The calls of the engine's interface, answered by the native programs.
// Each returns { result } or { error }; texts in, texts out, as JSON.
const natives = {
  mazeGenerate([{ seed, rows, cols, algorithm }]) {
    const r = native('maze/maze_generate', ['--seed', String(seed), '--algorithm', String(algorithm), '--', String(rows), String(cols)]);
    return r.status === 0 ? { result: r.out } : { error: message('maze_generate', r.err) };
  },
  mazeSolve([text]) {
    const r = native('maze/maze_solve', [], text);
    return r.status === 0 ? { result: r.out } : { error: message('maze_solve', r.err).replace(/^cannot solve standard input: /, '') };
  },
  integrate([name, lower, upper, tolerance]) {
    const r = native('numeric/integrate', ['--tolerance', String(tolerance), '--', String(name), String(lower), String(upper)]);
    if (r.status !== 0 && r.status !== 3) return { error: message('integrate', r.err) };
    const [value, estimate] = r.out.trim().split('\t');
    return { result: { value, estimate, met: r.status === 0 } };
  },
  sample([name, lower, upper, n]) {
    const r = native('numeric/plot_function', ['--data', '--', String(name), String(lower), String(upper), String(n), '-']);
    if (r.status !== 0) return { error: message('plot_function', r.err) };
    return { result: r.out.trimEnd().split('\n').map((line) => line.split('\t')) };
  },
  functions() {
    const r = native('numeric/plot_function', ['--list']);
    return { result: r.out.trim().split('\n') };
  },
};

// The module served as /etudes.js: the real calls, and the stand-ins.
const wrapper = `
import { load as loadEngine } from './etudes-engine.js';
export { testHooks } from './etudes-engine.js';

function ask(call, args) {
  const request = new XMLHttpRequest();
  request.open('POST', new URL('/native/' + call, import.meta.url), false);
  request.send(JSON.stringify(args, (key, value) => (typeof value === 'bigint' ? String(value) : value)));
  const reply = JSON.parse(request.responseText);
  if ('error' in reply) throw new Error(reply.error);
  return reply.result;
}

const standIns = {
  mazeGenerate: (options) => ask('mazeGenerate', [options]),
  mazeSolve: (text) => ask('mazeSolve', [text]),
  integrate: (...args) => {
    const { value, estimate, met } = ask('integrate', args);
    return { value: Number(value), estimate: Number(estimate), met };
  },
  sample: (...args) => {
    const points = ask('sample', args);
    return { x: Float64Array.from(points, (p) => Number(p[0])), y: Float64Array.from(points, (p) => Number(p[1])) };
  },
  functions: () => ask('functions', []).map((name) => ({ name, description: '' })),
};

let loading = null;
export function load() {
  loading ??= loadEngine().then((real) => {
    const calls = { ...real };
    for (const [name, call] of Object.entries(standIns)) if (!(name in calls)) calls[name] = call;
    return Object.freeze(calls);
  });
  return loading;
}
`;

// Serves `dir` on 127.0.0.1 at a port the system picks: { url, standIns,
// requests, close() }.
export async function servePlayground(dir = webDir) {
  const standIns = new Set();
  const requests = new Map();
  const server = createServer(async (request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    requests.set(pathname, (requests.get(pathname) ?? 0) + 1);
    if (request.method === 'POST' && pathname.startsWith('/native/')) {
      const call = pathname.slice('/native/'.length);
      let body = '';
      for await (const chunk of request) body += chunk;
      standIns.add(call);
      const reply = natives[call] ? natives[call](JSON.parse(body)) : { error: `no stand-in for ${call}` };
      response.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(reply));
      return;
    }
    if (pathname === '/etudes.js') {
      response.writeHead(200, { 'Content-Type': types['.js'], 'Cache-Control': 'no-store' }).end(wrapper);
      return;
    }
    const file = path.join(dir, pathname === '/etudes-engine.js' ? '/etudes.js' : pathname.endsWith('/') ? `${pathname}index.html` : pathname);
    if (!file.startsWith(dir + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    standIns,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
