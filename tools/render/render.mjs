// Renders a glTF or GLB file with three.js in headless Chromium and saves a PNG.
// Usage: node render.mjs MODEL OUT.png [WIDTH HEIGHT]
// Chromium is found on PATH ("chromium" as Debian installs it); everything the
// page loads is served from this folder's node_modules, nothing from the network.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const [model, out, width = '1200', height = '800'] = process.argv.slice(2);
if (!model || !out) {
  console.error('usage: node render.mjs MODEL OUT.png [WIDTH HEIGHT]');
  process.exit(2);
}

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no Chromium on PATH (Debian: apt-get install chromium)');
}

const types = { '.js': 'text/javascript', '.html': 'text/html' };
const origin = 'http://render.invalid';
// Serves the page, three.js and the model to the browser without a server.
async function serve(route) {
  const url = new URL(route.request().url());
  let file;
  if (url.pathname === '/') file = path.join(here, 'page.html');
  else if (url.pathname === '/model') file = path.resolve(model);
  else if (url.pathname.startsWith('/three/')) file = path.join(here, 'node_modules', url.pathname);
  if (!file || !fs.existsSync(file)) return route.fulfill({ status: 404, body: 'not found' });
  return route.fulfill({ body: fs.readFileSync(file), contentType: types[path.extname(file)] || 'application/octet-stream' });
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ovra-render-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
  // WebGL without a GPU: the software rasteriser Chromium ships.
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');

// A persistent context is how Playwright takes a profile folder (--user-data-dir);
// a fresh one each run. Playwright would add --no-sandbox unasked: only root needs it.
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: findChromium(), args, chromiumSandbox: true, headless: true,
  viewport: { width: Number(width), height: Number(height) },
});
try {
  const page = browser.pages()[0] || (await browser.newPage());
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.route(`${origin}/**`, serve);
  await page.goto(`${origin}/`);
  const rendered = await page.waitForFunction(() => window.rendered, null, { timeout: 60000 }).then((h) => h.jsonValue());
  if (rendered.error) throw new Error(rendered.error);
  await page.screenshot({ path: out });
  console.log(`rendered ${model} (${rendered.meshes} meshes) to ${out}`);
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
