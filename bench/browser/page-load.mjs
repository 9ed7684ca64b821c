// Median load time (navigation start to the load event, pictures included) of pages of
// a running Quaverly in Debian's headless Chromium, on loopback.
//   node page-load.mjs URL [loads, default 30]
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [url, loadsArg] = process.argv.slice(2);
const loads = Number(loadsArg ?? 30);
const profile = mkdtempSync(join(tmpdir(), 'qv-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await context.newPage();
  await page.goto(url);  // the first load warms up the browser, not counted
  const times = [];
  for (let i = 0; i < loads; i++) {
    await page.goto(url, { waitUntil: 'load' });
    times.push(await page.evaluate(() => {
      const [nav] = performance.getEntriesByType('navigation');
      return nav.loadEventStart - nav.startTime;
    }));
  }
  const images = await page.evaluate(
    () => [...document.images].filter((img) => img.complete && img.naturalWidth > 0).length);
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`${url}: median ${median.toFixed(1)} ms, min ${times[0].toFixed(1)} ms,` +
              ` max ${times[times.length - 1].toFixed(1)} ms over ${loads} loads;` +
              ` ${images} picture(s) shown`);
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}
