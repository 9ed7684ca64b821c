#!/usr/bin/env bash
# Takes the README's picture of the phone app: Quaverly of build/ on the demo profile,
# /app/ in Debian's headless Chromium at 390 × 844, written to
# docs/screenshots/app-phone.png. Needs `npm ci` in tests/browser once.
#   tools/app-screenshot.sh [quaverly binary]
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/bench/quaverly-run.sh"
port=18384
trap stop_started EXIT
start_quaverly "${1:-$repo/build/quaverly}" "$port" 0
cd "$repo/tests/browser"
node --input-type=module - "http://127.0.0.1:$port/app/" "$repo/docs/screenshots/app-phone.png" <<'JS'
import { chromium } from 'playwright-core';
const [url, file] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('title').textContent.length > 0);
  await page.waitForLoadState('networkidle');
  await page.screenshot({ path: file });
} finally {
  await browser.close();
}
JS
echo "wrote $repo/docs/screenshots/app-phone.png"
