// What every suite needs: its own Quaverly and browser page, following a link or a form
// the way a person does, and reading what the page shows.
import { before, after } from 'node:test';
import { startQuaverly } from './quaverly.mjs';
import { newPage } from './browser.mjs';

// Starts a Quaverly with these settings and opens a page (a desktop window unless another
// opener is given) in a fresh browser context for the suite; both are gone when the
// suite ends.
export function useQuaverly(options, openPage = newPage) {
  const suite = {};
  before(async () => {
    suite.server = await startQuaverly(options);
    suite.page = await openPage();
  });
  after(async () => {
    await suite.page?.context().close();
    await suite.server?.stop();
  });
  return suite;
}

// Runs the action (a click, a submit) and waits until the page it leads to has loaded.
// Returns the path and query of the request the browser sent for it.
export async function follow(page, action) {
  const [response] = await Promise.all([
    page.waitForResponse((r) => r.request().isNavigationRequest() && r.request().frame() === page.mainFrame()),
    page.waitForNavigation({ waitUntil: 'load' }),
    action(),
  ]);
  const url = new URL(response.url());
  return url.pathname + url.search;
}

export const open = (page, server, target) => follow(page, () => page.goto(server.url + target));

// The value beside a label cell of the now-playing table, such as "Title:".
export const shownField = (page, label) =>
  page.locator(`xpath=//td[normalize-space(.)="${label}:"]/following-sibling::td[1]`).first().textContent();

// The texts of the links whose address starts with the given path, in page order.
export const linkTexts = (page, pathPrefix) =>
  page.locator(`a[href^="${pathPrefix}"]`).evaluateAll((links) => links.map((a) => a.textContent));

// Waits for a log line matching the pattern among the lines written after the log had
// the given length; returns the match.
export async function waitForLogLine(server, pattern, { after = 0, timeoutMs = 30_000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const match = server.log().slice(after).match(pattern);
    if (match) return match;
    if (Date.now() > deadline) throw new Error(`no log line ${pattern} within ${timeoutMs} ms:\n${server.log()}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits until check() gives a value other than undefined, or fails with its last error.
// The bound is generous: on a busy machine a page and a server share two cores.
export async function eventually(check, { timeoutMs = 20_000, what = 'the condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value !== undefined) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw last ?? new Error(`${what} did not hold within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}
