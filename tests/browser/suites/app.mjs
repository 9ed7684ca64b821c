// The phone app at /app/ on a phone-sized touch screen, driven as a person does, and
// checked in the built-in player's own state.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useQuaverly } from '../support/suite.mjs';
import { newPhonePage } from '../support/browser.mjs';
import { trackBeside } from '../support/controls.mjs';
import { library, playlistNamed, track, tracksWhere, searchFold } from '../support/library.mjs';

// Waits until check() gives a value other than undefined, or fails with its last error.
// The bound is generous: on a busy machine a page and a server share two cores.
async function eventually(check, { timeoutMs = 20_000, what = 'the condition' } = {}) {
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

const text = (page, id) => page.locator('#' + id).textContent();

// Waits until the app shows the track the player plays, and returns the player's state.
async function showsPlayerTrack(page, server, timeoutMs = 20_000) {
  return eventually(async () => {
    const state = await server.playerState();
    const playing = track(state.track);
    assert.equal(await text(page, 'title'), playing.name);
    assert.equal(await text(page, 'artist'), playing.artist);
    return state;
  }, { timeoutMs });
}

const tab = (page, name) => page.getByRole('navigation').getByRole('link', { name, exact: true });
const VIEW_OF_TAB = { Playing: 'now', Playlists: 'playlists', Search: 'search', Browse: 'browse' };

// Taps a tab and waits until the app shows its view: the tab only changes the address,
// and the app switches views when the browser reports that, a moment later.
async function showTab(page, name) {
  await tab(page, name).tap();
  await page.locator(`#${VIEW_OF_TAB[name]}`).waitFor({ state: 'visible' });
  await eventually(async () => (await tab(page, name).getAttribute('aria-current')) === 'page' || undefined,
    { what: `the ${name} tab marked current` });
}

// Makes the app believe the page is hidden (or shown again), as a phone's sleep does.
const setVisibility = (page, visibility) => page.evaluate((v) => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => v });
  document.dispatchEvent(new Event('visibilitychange'));
}, visibility);

// Hides the page just after the app has shown an answer to its state poll: then no poll
// is on its way whose answer could still change the page, and none is due.
const hideBetweenPolls = (page) => page.evaluate(() => new Promise((resolve) => {
  const title = document.getElementById('title');
  const observer = new MutationObserver(() => {
    observer.disconnect();
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
    resolve();
  });
  observer.observe(title, { childList: true, characterData: true, subtree: true });
}));

async function openApp(suite) {
  await suite.page.goto(suite.server.url + '/app/');
  return showsPlayerTrack(suite.page, suite.server);
}

// The row of a list whose main line is the given text.
const rowNamed = (scope, name) =>
  scope.locator('li').filter({ has: scope.page().locator('.line').getByText(name, { exact: true }) });

async function assertNoSideways(page, view) {
  const { scrollWidth, innerWidth } = await page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    innerWidth: window.innerWidth,
  }));
  assert.ok(scrollWidth <= innerWidth, `${view}: the page is ${scrollWidth} px wide in a ${innerWidth} px window`);
}

// Every button and link the accessibility tree shows has a name.
async function assertNamedControls(page, view) {
  const tree = await page.locator('body').ariaSnapshot();
  // A name with a colon is quoted as a whole: - 'button "Repeat: off"'
  const controls = tree.split('\n').filter((line) => /^\s*- '?(button|link)\b/.test(line));
  assert.ok(controls.length > 0, `${view}: no controls in\n${tree}`);
  const unnamed = controls.filter((line) => !/^\s*- '?(button|link) "[^"]+"/.test(line));
  assert.deepEqual(unnamed, [], `${view}: controls without a name in\n${tree}`);
}

// Every visible button, link and slider is at least 44 × 44 CSS pixels, a fingertip.
async function assertTouchTargets(page, view) {
  const small = await page.locator('button:visible, a:visible, input:visible').evaluateAll((controls) =>
    controls
      .map((c) => ({ name: c.getAttribute('aria-label') || c.textContent.trim() || c.id, box: c.getBoundingClientRect() }))
      .filter(({ box }) => box.width < 44 || box.height < 44)
      .map(({ name, box }) => `${name} ${box.width}x${box.height}`));
  assert.deepEqual(small, [], `${view}: controls smaller than 44 x 44`);
}

describe('phone app', () => {
  const suite = useQuaverly({ style: 'normal' }, newPhonePage);
  const page = () => suite.page;
  before(() => openApp(suite));

  it('shows the playing track of the built-in player', async () => {
    const state = await openApp(suite);
    assert.equal(await text(page(), 'album'), track(state.track).album);
    const playPause = state.transport === 'playing' ? 'Pause' : 'Play';
    assert.equal(await page().getByRole('button', { name: playPause, exact: true }).count(), 1);
  });

  it('gives the browser\'s media controls the track and the play state', async () => {
    const state = await showsPlayerTrack(page(), suite.server);
    const playing = track(state.track);
    const session = await page().evaluate(() => ({
      title: navigator.mediaSession.metadata.title,
      artist: navigator.mediaSession.metadata.artist,
      album: navigator.mediaSession.metadata.album,
      artwork: navigator.mediaSession.metadata.artwork.length,
      playbackState: navigator.mediaSession.playbackState,
    }));
    assert.deepEqual(session, {
      title: playing.name, artist: playing.artist, album: playing.album, artwork: 1, playbackState: state.transport,
    });
  });

  it('stops polling while hidden and is right at once when shown again', async () => {
    await showTab(page(), 'Playing');
    const before = await showsPlayerTrack(page(), suite.server);
    await hideBetweenPolls(page());
    const polls = [];
    const notePoll = (r) => { if (r.url().endsWith('/api/v1/state')) polls.push(r.url()); };
    page().on('request', notePoll);
    // Another remote moves on while the phone sleeps.
    const moved = await fetch(`${suite.server.url}/api/v1/next`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Origin: suite.server.url },
      body: '{}',
    });
    assert.equal(moved.status, 200);
    const expected = track(trackBeside(before, +1));
    // Two and a half poll intervals without a poll: what is not sent takes a while to show.
    await page().waitForTimeout(2500);
    page().off('request', notePoll);
    assert.deepEqual(polls, [], 'no polls while hidden');
    assert.equal(await text(page(), 'title'), track(before.track).name);

    // "At once": the poll starts as the page shows, by the page's own clock, well before
    // the second a poll on the timer would have waited.
    const pollDelay = await page().evaluate(() => {
      const original = window.fetch;
      let polledAt = null;
      window.fetch = (...args) => {
        if (polledAt === null && String(args[0]).endsWith('/api/v1/state')) polledAt = performance.now();
        return original(...args);
      };
      const shownAt = performance.now();
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
      document.dispatchEvent(new Event('visibilitychange'));
      return new Promise((resolve) => setTimeout(() => {
        window.fetch = original;
        resolve(polledAt === null ? null : polledAt - shownAt);
      }, 900));
    });
    assert.ok(pollDelay !== null && pollDelay < 900, `polled at once (after ${pollDelay} ms)`);
    await eventually(async () => {
      assert.equal(await text(page(), 'title'), expected.name);
      return true;
    });
  });

  it('Next shows the new track from its own answer, without waiting for a poll', async () => {
    await showTab(page(), 'Playing');
    const before = await showsPlayerTrack(page(), suite.server);
    assert.equal(before.shuffle, '0');
    const expected = track(trackBeside(before, +1));
    // With polling stopped, only the command's answer can change the page.
    await hideBetweenPolls(page());
    try {
      await page().getByRole('button', { name: 'Next track' }).tap();
      const after = await eventually(async () => {
        assert.equal(await text(page(), 'title'), expected.name);
        return suite.server.playerState();
      });
      assert.equal(after.track, expected.id);
    } finally {
      await setVisibility(page(), 'visible');
    }
  });

  it('the progress bar moves between polls', async () => {
    await showTab(page(), 'Playing');
    const state = await suite.server.playerState();
    if (state.transport !== 'playing') await page().getByRole('button', { name: 'Play', exact: true }).tap();
    const fill = page().locator('#bar-fill');
    const scale = () => fill.evaluate((bar) => bar.style.transform);
    let answers = 0;
    const noteAnswer = (r) => { if (r.url().endsWith('/api/v1/state')) answers += 1; };
    page().on('response', noteAnswer);
    try {
      await eventually(async () => {
        const [before, answersBefore] = [await scale(), answers];
        await page().waitForTimeout(400);
        const after = await scale();
        if (answers !== answersBefore) return undefined; // a poll came between: look again
        assert.notEqual(after, before, 'the bar stood still between two polls');
        return true;
      });
    } finally {
      page().off('response', noteAnswer);
    }
  });

  it('the volume slider sets the player\'s volume, and then shows it', async () => {
    await showTab(page(), 'Playing');
    const slider = page().getByRole('slider', { name: 'Volume' });
    for (const fraction of [0.25, 0.75]) {
      const box = await slider.boundingBox();
      await page().touchscreen.tap(box.x + box.width * fraction, box.y + box.height / 2);
      const tapped = Number(await slider.inputValue());
      assert.ok(Math.abs(tapped - fraction * 100) <= 8, `the slider shows ${tapped} after a tap at ${fraction}`);
      // The built-in player keeps its volume in steps of 10; the slider follows it.
      const volume = await eventually(async () => {
        const now = Number((await suite.server.playerState()).volume);
        assert.ok(Math.abs(now - tapped) <= 5, `the player's volume ${now} for the slider's ${tapped}`);
        return now;
      });
      await eventually(async () => {
        assert.equal(Number(await slider.inputValue()), volume);
        return true;
      });
    }
  });

  it('mute, shuffle and repeat change the player and show its state', async () => {
    await showTab(page(), 'Playing');
    const initial = await suite.server.playerState();
    const mute = page().locator('#mute');
    await mute.tap();
    await eventually(async () => {
      assert.equal((await suite.server.playerState()).muted, initial.muted === '1' ? '0' : '1');
      assert.equal(await mute.getAttribute('aria-pressed'), initial.muted === '1' ? 'false' : 'true');
      return true;
    });
    await mute.tap();

    const shuffle = page().getByRole('button', { name: 'Shuffle' });
    for (const [pressed, flag] of [['true', '1'], ['false', '0']]) {
      await shuffle.tap();
      await eventually(async () => {
        assert.equal((await suite.server.playerState()).shuffle, flag);
        assert.equal(await shuffle.getAttribute('aria-pressed'), pressed);
        return true;
      });
    }

    const repeat = page().locator('#repeat');
    assert.equal(initial.repeat, 'off');
    for (const mode of ['all', 'one', 'off']) {
      await repeat.tap();
      await eventually(async () => {
        assert.equal((await suite.server.playerState()).repeat, mode);
        assert.equal(await repeat.textContent(), `Repeat: ${mode}`);
        return true;
      });
    }
  });

  it('search answers while typing, without Enter, and a tapped result plays', async () => {
    await showTab(page(), 'Search');
    const term = 'ferry';
    const expected = tracksWhere((t) => searchFold(t.name).includes(term));
    assert.ok(expected.length > 0);
    const requests = [];
    const noteSearch = (r) => { if (r.url().includes('/api/v1/search')) requests.push(r.url()); };
    page().on('request', noteSearch);
    // Keystrokes as quick as a person's, by the page's own clock: a busy machine could
    // otherwise space them wider than the app waits for the next one.
    await page().getByRole('searchbox').focus();
    await page().evaluate((typed) => {
      const box = document.getElementById('search-input');
      for (let n = 1; n <= typed.length; n++) {
        box.value = typed.slice(0, n);
        box.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: typed[n - 1] }));
      }
    }, term);
    const results = page().locator('#search-tracks');
    const chosen = expected[0];
    await eventually(async () => {
      assert.equal(await rowNamed(results, chosen.name).count(), 1);
      return true;
    });
    page().off('request', noteSearch);
    assert.equal(requests.length, 1, `one request after typing stops: ${requests}`);
    await rowNamed(results, chosen.name).getByRole('button').first().tap();
    const state = await eventually(async () => {
      const now = await suite.server.playerState();
      assert.equal(now.track, chosen.id);
      return now;
    });
    assert.equal(state.transport, 'playing');
    await eventually(async () => {
      assert.equal(await rowNamed(results, chosen.name).getAttribute('aria-current'), 'true');
      return true;
    });
  });

  it('search "Play all" plays what it found', async () => {
    await showTab(page(), 'Search');
    const box = page().getByRole('searchbox');
    await box.fill('');
    await box.pressSequentially('rain', { delay: 30 });
    const expected = tracksWhere((t) => searchFold(t.name).includes('rain'));
    assert.ok(expected.length > 1);
    await eventually(async () => {
      assert.deepEqual((await page().locator('#search-tracks .line').allTextContents()).sort(),
        expected.map((t) => t.name).sort());
      return true;
    });
    await page().getByRole('button', { name: 'Play all', exact: true }).tap();
    const state = await eventually(async () => {
      const now = await suite.server.playerState();
      assert.ok(expected.some((t) => t.id === now.track), `plays ${now.track}, a track found`);
      assert.ok(!library.playlists.some((p) => p.id === now.playlist), 'from the results playlist');
      return now;
    });
    assert.equal(state.transport, 'playing');
  });

  it('a playlist opens to its tracks and "Play all" plays it', async () => {
    const evening = playlistNamed('Evening Quiet');
    await showTab(page(), 'Playlists');
    await page().locator('#playlist-list').getByRole('button', { name: evening.name, exact: true }).tap();
    const tracks = page().locator('#playlist-tracks');
    await eventually(async () => {
      assert.deepEqual((await tracks.locator('.line').allTextContents()).sort(),
        evening.trackIds.map((id) => track(id).name).sort());
      return true;
    });
    await page().getByRole('button', { name: `Play all: ${evening.name}` }).tap();
    const state = await eventually(async () => {
      const now = await suite.server.playerState();
      assert.deepEqual([now.playlist, now.track], [evening.id, evening.trackIds[0]]);
      return now;
    });
    assert.equal(state.transport, 'playing');
    await eventually(async () => {
      assert.deepEqual(await tracks.locator('li[aria-current="true"] .line').allTextContents(),
        [track(evening.trackIds[0]).name]);
      return true;
    });
  });

  it('browses a genre to an artist and plays one of the tracks', async () => {
    const chosen = [...library.tracks.values()].find((t) => t.genre && t.artist);
    await showTab(page(), 'Browse');
    await page().getByRole('button', { name: 'Genres', exact: true }).tap();
    await page().locator('#browse-list').getByRole('button', { name: chosen.genre, exact: true }).tap();
    await page().locator('#browse-list').getByRole('button', { name: chosen.artist, exact: true }).tap();
    await rowNamed(page().locator('#browse-list'), chosen.name).getByRole('button').first().tap();
    await eventually(async () => {
      assert.equal((await suite.server.playerState()).track, chosen.id);
      return true;
    });
  });

  it('has no sideways scrolling, a name on every control and thumb-sized controls, in every view', async () => {
    const evening = playlistNamed('Evening Quiet');
    // Each view is shown, and waited for, as the app itself marks it.
    const views = {
      'now playing': () => showTab(page(), 'Playing'),
      playlists: async () => {
        await showTab(page(), 'Playlists');
        const back = page().getByRole('button', { name: 'All playlists', exact: true });
        if (await back.isVisible()) await back.tap();
        await page().locator('#playlists-index').waitFor({ state: 'visible' });
        await page().locator('#playlist-list li').first().waitFor();
      },
      'a playlist': async () => {
        await page().locator('#playlist-list').getByRole('button', { name: evening.name, exact: true }).tap();
        await page().locator('#playlist-detail').waitFor({ state: 'visible' });
        await eventually(async () => {
          assert.equal(await text(page(), 'playlist-name'), evening.name);
          assert.equal(await page().locator('#playlist-tracks li').count(), evening.trackIds.length);
          return true;
        });
      },
      'search results': async () => {
        await showTab(page(), 'Search');
        const box = page().getByRole('searchbox');
        await box.fill('');
        const answered = page().waitForResponse((r) => r.url().includes('/api/v1/search?q=a&'));
        await box.fill('a');
        const { total } = await (await answered).json();
        assert.ok(total > 1);
        await eventually(async () => (await text(page(), 'search-summary')) === `${total} tracks` || undefined,
          { what: 'the results of "a" shown' });
      },
      browse: async () => {
        await showTab(page(), 'Browse');
        const back = page().getByRole('button', { name: 'Back', exact: true });
        // One level up per tap, each waited for: a tap before the level above has come
        // would go back from the level below once more.
        while (await back.isVisible()) {
          const level = await text(page(), 'browse-title');
          await back.tap();
          await eventually(async () => (await text(page(), 'browse-title')) !== level || undefined,
            { what: `the level above "${level}"` });
        }
        await page().locator('#browse-choice').waitFor({ state: 'visible' });
      },
      'all artists': async () => {
        await page().getByRole('button', { name: 'All artists', exact: true }).tap();
        await eventually(async () => (await text(page(), 'browse-title')) === 'All artists' || undefined,
          { what: 'the list of all artists' });
        await page().locator('#browse-list li').first().waitFor();
      },
    };
    for (const [view, show] of Object.entries(views)) {
      await show();
      await assertNoSideways(page(), view);
      await assertNamedControls(page(), view);
      await assertTouchTargets(page(), view);
    }
  });
});

describe('phone app with a password', () => {
  const suite = useQuaverly({ style: 'normal', password: 'Secret' }, newPhonePage);
  const page = () => suite.page;

  it('asks for the password, refuses a wrong one, then works', async () => {
    await page().goto(suite.server.url + '/app/');
    const password = page().getByLabel('Password');
    await password.waitFor();
    assert.equal(await page().locator('#now').isVisible(), false);
    await assertNoSideways(page(), 'login');
    await assertNamedControls(page(), 'login');
    await assertTouchTargets(page(), 'login');

    await password.fill('wrong');
    await page().getByRole('button', { name: 'Log in' }).tap();
    await eventually(async () => {
      assert.equal(await page().getByRole('alert').textContent(), 'Wrong password.');
      return true;
    });

    await password.fill('Secret');
    await page().getByRole('button', { name: 'Log in' }).tap();
    await showsPlayerTrack(page(), suite.server);
    const before = await suite.server.playerState();
    await page().getByRole('button', { name: 'Next track' }).tap();
    await eventually(async () => {
      assert.equal((await suite.server.playerState()).track, trackBeside(before, +1));
      return true;
    });
  });
});

describe('phone app without the track database', () => {
  const suite = useQuaverly({ style: 'normal', database: false }, newPhonePage);
  const page = () => suite.page;

  it('plays from the player\'s own lists, searches its titles and offers no browsing', async () => {
    await openApp(suite);
    assert.equal(await tab(page(), 'Browse').count(), 0, 'no Browse tab without the database');

    const jazz = playlistNamed('Jazz & Coffee');
    await showTab(page(), 'Playlists');
    await page().locator('#playlist-list').getByRole('button', { name: jazz.name, exact: true }).tap();
    const chosen = track(jazz.trackIds[1]);
    const tracks = page().locator('#playlist-tracks');
    await rowNamed(tracks, chosen.name).getByRole('button').first().tap();
    await eventually(async () => {
      const now = await suite.server.playerState();
      assert.deepEqual([now.playlist, now.track], [jazz.id, chosen.id]);
      assert.equal(await rowNamed(tracks, chosen.name).getAttribute('aria-current'), 'true');
      return true;
    });

    await showTab(page(), 'Search');
    await page().getByRole('searchbox').pressSequentially('ferry', { delay: 30 });
    const found = tracksWhere((t) => searchFold(t.name).includes('ferry'));
    await eventually(async () => {
      assert.deepEqual((await page().locator('#search-tracks .line').allTextContents()).sort(),
        found.map((t) => t.name).sort());
      return true;
    });
    assert.equal(await page().getByRole('heading', { name: 'Artists' }).count(), 0);
    await assertNoSideways(page(), 'search without the database');
    await assertNamedControls(page(), 'search without the database');
  });
});
