// Draws the phone app's PNG icons from its SVG icon with Debian's headless Chromium, so
// the home-screen icons are the same shapes at every size. The PNGs are committed; run
// this only after changing resources/app/icon.svg:
//   node tools/app-icons.mjs      (needs `npm ci` in tests/browser once)
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(path.join(repo, 'tests/browser/package.json'))('playwright-core');
const app = path.join(repo, 'resources/app');
const svg = readFileSync(path.join(app, 'icon.svg'), 'utf8');

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  for (const size of [192, 512]) {
    const page = await browser.newPage({ viewport: { width: size, height: size } });
    await page.setContent(
      `<style>html,body{margin:0}svg{display:block;width:${size}px;height:${size}px}</style>${svg}`);
    await page.screenshot({ path: path.join(app, `icon-${size}.png`), omitBackground: true });
    await page.close();
  }
} finally {
  await browser.close();
}
