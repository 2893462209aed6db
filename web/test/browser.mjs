// What the browser tests and the benchmark share: a static server for
// build/web/ on 127.0.0.1, Debian's Chromium driven by playwright-core, and
// the native programs run as processes.
//
//   ETUDES_WEB     the folder to serve (default build/web)
//   ETUDES_NATIVE  a release build of the native programs (default build/release)
import { spawnSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const webDir = path.resolve(root, process.env.ETUDES_WEB ?? 'build/web');
export const nativeDir = path.resolve(root, process.env.ETUDES_NATIVE ?? 'build/release');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};

// Serves `dir` on 127.0.0.1 at a port the system picks, and `extra`, a
// map of paths to texts served beside it (a test's own page). Resolves to
// { url, requests, close() }; requests counts the requests for each path.
export async function serve(dir, extra = {}) {
  const requests = new Map();
  const server = createServer(async (request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    requests.set(pathname, (requests.get(pathname) ?? 0) + 1);
    if (Object.hasOwn(extra, pathname)) {
      response.writeHead(200, { 'Content-Type': types[path.extname(pathname)], 'Cache-Control': 'no-store' });
      response.end(extra[pathname]);
      return;
    }
    const file = path.join(dir, pathname.endsWith('/') ? pathname + 'index.html' : pathname);
    if (!file.startsWith(dir + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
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
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// Debian's Chromium, headless. As root it needs --no-sandbox; the other
// flags keep it from reaching for the network, which is closed here.
export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.ETUDES_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// A page of the browser that records every console error, uncaught
// exception and failed request (a network failure or an HTTP error) in
// `problems`.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) =>
    problems.push(`request failed: ${request.url()} ${request.failure()?.errorText}`),
  );
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  await page.goto(url);
  return { page, problems };
}

// Runs a native program of the release build, with `input` (if given) on
// its standard input: { status, out, err }.
export function runNative(program, args, input) {
  const result = spawnSync(path.join(nativeDir, program), args, {
    encoding: 'utf8',
    maxBuffer: 1 << 30,
    input,
  });
  if (result.error) throw result.error;
  return { status: result.status, out: result.stdout, err: result.stderr };
}
