// Takes the README's screenshots of the playground's four panels, each at
// the address the README names: node web/test/page-screenshots.mjs DIR
// writes DIR/playground-{shuffles,maze,functions,numbers}.png.
import path from 'node:path';

import { launchChromium, serve, webDir } from './browser.mjs';

const views = {
  shuffles: '#shuffles?cards=52&shuffles=12',
  maze: '#maze?seed=7&rows=41&cols=81&algorithm=backtracker',
  functions: '#functions?name=unknown_function_3&lower=-10&upper=10',
  numbers: '#numbers?number=-255&base=16',
};

const dir = process.argv[2] ?? 'docs';
const server = await serve(webDir);
const browser = await launchChromium();
try {
  for (const [panel, hash] of Object.entries(views)) {
    const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
    await page.goto(server.url + hash);
    await page.waitForFunction((p) => Number(document.getElementById(p).dataset.computed ?? 0) > 0, panel, { timeout: 60000 });
    if (panel === 'maze') await page.waitForSelector('#maze-canvas[data-route=shown]', { timeout: 120000 });
    // The riffle played to its end.
    if (panel === 'shuffles') await page.waitForFunction(() => document.getElementById('shuffles-riffle').dataset.played === 'done', null, { timeout: 30000 });
    await page.evaluate(() => document.activeElement?.blur());
    const file = path.join(dir, `playground-${panel}.png`);
    await page.screenshot({ path: file, fullPage: true });
    console.log(`wrote ${file}`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
