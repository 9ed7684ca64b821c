// The phone app's first load in Debian's headless Chromium on a phone-sized screen:
// the bytes transferred until it shows the playing track, and the time from navigation
// start until it does (median of several first visits, each in a fresh browser context).
// The same app files and the same state answer are also served by a minimal Node server
// in this run, as the yardstick: the ratio is Quaverly's time over the minimal server's.
//   node app-load.mjs QUAVERLY_URL APP_FOLDER [loads, default 15]
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const [quaverlyUrl, appFolder, loadsArg] = process.argv.slice(2);
const loads = Number(loadsArg ?? 15);

const TYPES = { html: 'text/html; charset=utf-8', css: 'text/css; charset=utf-8', js: 'text/javascript; charset=utf-8',
  webmanifest: 'application/manifest+json', svg: 'image/svg+xml', png: 'image/png' };

// Serves the app folder, and Quaverly's own state answer and art, from memory.
async function startMinimalServer() {
  const state = await (await fetch(quaverlyUrl + '/api/v1/state')).text();
  const artUrl = JSON.parse(state).art;
  const art = artUrl ? Buffer.from(await (await fetch(quaverlyUrl + artUrl)).arrayBuffer()) : null;
  const server = createServer((request, response) => {
    const path = request.url.split('?')[0];
    const send = (type, body) => response.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length }).end(body);
    if (path === '/api/v1/state') return send('application/json; charset=utf-8', Buffer.from(state));
    if (artUrl && path === artUrl.split('?')[0]) return send('image/png', art);
    const name = path === '/app/' ? 'index.html' : path.slice('/app/'.length);
    try {
      return send(TYPES[name.split('.').pop()], readFileSync(join(appFolder, name)));
    } catch {
      return response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}` };
}

// Records when the title first shows a track (the state answer has been drawn).
const watchTitle = () => {
  new MutationObserver((_, observer) => {
    const title = document.getElementById('title');
    if (title && title.textContent && !window.__shownAt) {
      window.__shownAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
};

async function firstVisit(browser, url) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  await context.addInitScript(watchTitle);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  let bytes = 0;
  const urls = new Map();
  cdp.on('Network.responseReceived', (event) => urls.set(event.requestId, new URL(event.response.url).pathname));
  const fetched = [];
  cdp.on('Network.loadingFinished', (event) => {
    bytes += event.encodedDataLength;
    fetched.push(`${urls.get(event.requestId)} ${event.encodedDataLength}`);
  });
  await page.goto(url + '/app/');
  await page.waitForFunction(() => window.__shownAt !== undefined);
  const { shownAt, loaded, state } = await page.evaluate(() => ({
    shownAt: window.__shownAt,
    loaded: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
    state: performance.getEntriesByType('resource').find((r) => r.name.includes('/api/v1/state')),
  }));
  const title = await page.locator('#title').textContent();
  await context.close();
  return { shownAt, loaded, stateMs: state ? state.responseEnd - state.startTime : NaN, bytes, fetched, title };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const minimal = await startMinimalServer();
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  await firstVisit(browser, quaverlyUrl); // warms up the browser, not counted
  const runs = { quaverly: [], minimal: [] };
  for (let i = 0; i < loads; i++) {
    runs.quaverly.push(await firstVisit(browser, quaverlyUrl));
    runs.minimal.push(await firstVisit(browser, minimal.url));
  }
  const first = runs.quaverly[0];
  console.log(`first load: ${first.bytes} bytes transferred (headers included) until "${first.title}" shows:` +
              ` ${first.fetched.join(', ')}`);
  const times = {};
  for (const [name, list] of Object.entries(runs)) {
    const shown = list.map((r) => r.shownAt);
    times[name] = median(shown);
    console.log(`${name}: playing track shown after median ${times[name].toFixed(1)} ms` +
                ` (min ${Math.min(...shown).toFixed(1)}, max ${Math.max(...shown).toFixed(1)}) over ${loads} first visits;` +
                ` median DOMContentLoaded ${median(list.map((r) => r.loaded)).toFixed(1)} ms,` +
                ` first state request ${median(list.map((r) => r.stateMs)).toFixed(1)} ms`);
  }
  console.log(`ratio quaverly/minimal: ${(times.quaverly / times.minimal).toFixed(2)}`);
} finally {
  await browser.close();
  minimal.server.close();
}
