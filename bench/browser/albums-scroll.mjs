// Scrolls the phone app's Albums grid from its top to its end, a screen at a time as a
// thumb flicks it, while every page of albums comes in and the covers load lazily;
// prints the albums shown, the long tasks (over 50 ms) of Chromium's performance
// timeline and the longest task.
//   node albums-scroll.mjs QUAVERLY_URL
import { chromium } from 'playwright-core';

const [url] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  await page.goto(url + '/app/#albums');
  await page.locator('#album-grid li').first().waitFor();
  const total = Number((await page.locator('#albums-summary').textContent()).split(' ')[0]);
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration)))
      .observe({ type: 'longtask' });
  });
  const started = Date.now();
  for (;;) {
    const { shown, atEnd } = await page.evaluate(async () => {
      window.scrollBy(0, window.innerHeight);
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return {
        shown: document.querySelectorAll('#album-grid li').length,
        atEnd: window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 2,
      };
    });
    if (shown >= total && atEnd) break;
    if (Date.now() - started > 300_000) throw new Error(`only ${shown} of ${total} albums after 5 minutes`);
  }
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
  const tasks = await page.evaluate(() => window.longTasks);
  const longest = tasks.length ? Math.max(...tasks) : 0;
  console.log(`${total} albums scrolled in ${((Date.now() - started) / 1000).toFixed(1)} s; ` +
    `${tasks.length} long tasks over 50 ms; longest ${longest.toFixed(0)} ms`);
} finally {
  await browser.close();
}
