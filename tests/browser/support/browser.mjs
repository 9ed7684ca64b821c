// One headless Chromium from the system for the whole run; each suite gets a fresh
// context (its own cookies), so one browser's login never admits another.
import { chromium } from 'playwright-core';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { screenshotDir } from './paths.mjs';

const CHROMIUM = process.env.QUAVERLY_CHROMIUM || '/usr/bin/chromium';
// Run as root on a machine without a GPU or outside network: no sandbox, and none of
// Chromium's own background traffic.
const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

let launched;

// A Chromium of its own, with more switches; Playwright gives it a fresh profile folder
// in the temporary folder.
export const launchBrowser = (extraArgs = []) =>
  chromium.launch({ executablePath: CHROMIUM, args: [...CHROMIUM_ARGS, ...extraArgs], headless: true });

// The one shared by the suites.
export function browser() {
  launched ??= launchBrowser();
  return launched;
}

export async function closeBrowser() {
  if (launched) await (await launched).close();
  launched = undefined;
}

// QUAVERLY_BROWSER_LATENCY=MS delays every answer to the page by that much: a race
// between a test and the page it drives then shows at once instead of now and then.
const LATENCY_MS = Number(process.env.QUAVERLY_BROWSER_LATENCY || 0);

async function pageIn(contextOptions) {
  const context = await (await browser()).newContext(contextOptions);
  // Generous: a busy two-core machine shares itself between the page, Quaverly and more.
  context.setDefaultTimeout(30_000);
  const page = await context.newPage();
  if (LATENCY_MS > 0) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: LATENCY_MS, downloadThroughput: -1, uploadThroughput: -1 });
  }
  return page;
}

export const newPage = () => pageIn({ viewport: { width: 800, height: 700 } });

// A phone: 390 × 844 CSS pixels, touch, a mobile viewport.
export const newPhonePage = () =>
  pageIn({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });

export async function saveScreenshot(page, name) {
  await mkdir(screenshotDir, { recursive: true });
  await page.screenshot({ path: path.join(screenshotDir, `${name}.png`), fullPage: true });
}
