// Median load time (navigation start to the load event, pictures included) of pages in
// Debian's headless Chromium, on loopback. With several URLs, their loads alternate, so
// other work on the machine weighs on each alike.
//   node page-load.mjs [loads, default 30] URL...
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [loadsArg, ...urls] = process.argv.slice(2);
const loads = Number(loadsArg);
const profile = mkdtempSync(join(tmpdir(), 'qv-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await context.newPage();
  for (const url of urls) await page.goto(url);  // the first loads warm up the browser, not counted
  const times = urls.map(() => []);
  for (let i = 0; i < loads; i++) {
    for (const [u, url] of urls.entries()) {
      await page.goto(url, { waitUntil: 'load' });
      times[u].push(await page.evaluate(() => {
        const [nav] = performance.getEntriesByType('navigation');
        return nav.loadEventStart - nav.startTime;
      }));
    }
  }
  for (const [u, url] of urls.entries()) {
    await page.goto(url, { waitUntil: 'load' });
    const images = await page.evaluate(
      () => [...document.images].filter((img) => img.complete && img.naturalWidth > 0).length);
    const sorted = times[u].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    console.log(`${url}: median ${median.toFixed(1)} ms, min ${sorted[0].toFixed(1)} ms,` +
                ` max ${sorted[sorted.length - 1].toFixed(1)} ms over ${loads} loads;` +
                ` ${images} picture(s) shown`);
  }
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}
