#!/usr/bin/env bash
# Takes the README's pictures of the phone app: Quaverly of build/ on the demo profile,
# /app/ in Debian's headless Chromium at 390 × 844, one picture of each main view
# written to docs/screenshots/app-<view>.png (app-phone.png: now playing). Needs
# `npm ci` in tests/browser once.
#   tools/app-screenshot.sh [quaverly binary]
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/bench/quaverly-run.sh"
port=18384
trap stop_started EXIT
start_quaverly "${1:-$repo/build/quaverly}" "$port" 0
cd "$repo/tests/browser"
node --input-type=module - "http://127.0.0.1:$port/app/" "$repo/docs/screenshots" <<'JS'
import { chromium } from 'playwright-core';
const [url, folder] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('title').textContent.length > 0);
  // Each view as a person reaches it, shown once its list has come and its pictures loaded.
  const tab = (name) => page.getByRole('navigation').getByRole('link', { name, exact: true }).tap();
  const views = [
    ['phone', async () => {}],
    ['queue', async () => { await tab('Queue'); await page.locator('#queue-list li').first().waitFor(); }],
    ['playlists', async () => { await tab('Playlists'); await page.locator('#playlist-list li').first().waitFor(); }],
    ['albums', async () => { await tab('Albums'); await page.locator('#album-grid li').first().waitFor(); }],
    ['album', async () => {
      await page.locator('#album-grid li').nth(1).getByRole('button').first().tap();
      await page.locator('#album-tracks li').first().waitFor();
    }],
    ['search', async () => {
      await tab('Search');
      await page.getByRole('searchbox').fill('rain');
      await page.locator('#search-tracks li').first().waitFor();
      await page.getByRole('searchbox').blur();
    }],
  ];
  for (const [name, show] of views) {
    await show();
    await page.waitForLoadState('networkidle');
    await page.waitForFunction(() => [...document.images].every((img) => img.complete));
    await page.screenshot({ path: `${folder}/app-${name}.png` });
    console.log(`wrote ${folder}/app-${name}.png`);
  }
} finally {
  await browser.close();
}
JS
