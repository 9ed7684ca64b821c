// The phone app at /app/, driven as a person does on a phone-sized touch screen: waiting
// for what it shows, and the layout checks every view passes.
import assert from 'node:assert/strict';
import { track } from './library.mjs';
import { eventually } from './suite.mjs';

// One wait for every suite, the suite support's.
export { eventually };

export const text = (page, id) => page.locator('#' + id).textContent();

// Waits until the app shows the track the player plays, and returns the player's state.
export async function showsPlayerTrack(page, server, timeoutMs = 20_000) {
  return eventually(async () => {
    const state = await server.playerState();
    const playing = track(state.track);
    assert.equal(await text(page, 'title'), playing.name);
    assert.equal(await text(page, 'artist'), playing.artist);
    return state;
  }, { timeoutMs });
}

export const tab = (page, name) => page.getByRole('navigation').getByRole('link', { name, exact: true });
const VIEW_OF_TAB = { Playing: 'now', Queue: 'queue', Playlists: 'playlists', Albums: 'albums', Search: 'search', Browse: 'browse' };

// Taps a tab and waits until the app shows its view: the tab only changes the address,
// and the app switches views when the browser reports that, a moment later.
export async function showTab(page, name) {
  await tab(page, name).tap();
  await page.locator(`#${VIEW_OF_TAB[name]}`).waitFor({ state: 'visible' });
  await eventually(async () => (await tab(page, name).getAttribute('aria-current')) === 'page' || undefined,
    { what: `the ${name} tab marked current` });
}

// The row of a list whose main line is the given text.
export const rowNamed = (scope, name) =>
  scope.locator('li').filter({ has: scope.page().locator('.line').getByText(name, { exact: true }) });

export async function assertNoSideways(page, view) {
  const { scrollWidth, innerWidth } = await page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    innerWidth: window.innerWidth,
  }));
  assert.ok(scrollWidth <= innerWidth, `${view}: the page is ${scrollWidth} px wide in a ${innerWidth} px window`);
}

// Every button and link the accessibility tree shows has a name.
export async function assertNamedControls(page, view) {
  const tree = await page.locator('body').ariaSnapshot();
  // A name with a colon is quoted as a whole: - 'button "Repeat: off"'
  const controls = tree.split('\n').filter((line) => /^\s*- '?(button|link)\b/.test(line));
  assert.ok(controls.length > 0, `${view}: no controls in\n${tree}`);
  const unnamed = controls.filter((line) => !/^\s*- '?(button|link) "[^"]+"/.test(line));
  assert.deepEqual(unnamed, [], `${view}: controls without a name in\n${tree}`);
}

// Every visible button, link and slider is at least 44 × 44 CSS pixels, a fingertip.
export async function assertTouchTargets(page, view) {
  const small = await page.locator('button:visible, a:visible, input:visible').evaluateAll((controls) =>
    controls
      .map((c) => ({ name: c.getAttribute('aria-label') || c.textContent.trim() || c.id, box: c.getBoundingClientRect() }))
      .filter(({ box }) => box.width < 44 || box.height < 44)
      .map(({ name, box }) => `${name} ${box.width}x${box.height}`));
  assert.deepEqual(small, [], `${view}: controls smaller than 44 x 44`);
}


// Shows each view in turn (views: a name → an async function that shows it and waits
// for it) and checks its layout: no sideways scrolling, named and thumb-sized controls.
export async function assertLayoutOfViews(page, views) {
  for (const [view, show] of Object.entries(views)) {
    await show();
    await assertNoSideways(page, view);
    await assertNamedControls(page, view);
    await assertTouchTargets(page, view);
  }
}
