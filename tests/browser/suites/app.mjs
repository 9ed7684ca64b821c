// The phone app at /app/ on a phone-sized touch screen, driven as a person does, and
// checked in the built-in player's own state.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useQuaverly } from '../support/suite.mjs';
import { newPhonePage } from '../support/browser.mjs';
import { trackBeside } from '../support/controls.mjs';
import {
  eventually, text, showsPlayerTrack, tab, showTab, rowNamed, assertNoSideways, assertNamedControls, assertTouchTargets,
  assertLayoutOfViews,
} from '../support/phone.mjs';
import { library, playlistNamed, track, tracksWhere, searchFold } from '../support/library.mjs';

// Makes the app believe the page is hidden (or shown again), as a phone's sleep does.
const setVisibility = (page, visibility) => page.evaluate((v) => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => v });
  document.dispatchEvent(new Event('visibilitychange'));
}, visibility);

// The app's state polls on their way, per page: a poll sent before the page was hidden
// may still change it when its answer comes.
const pollsOnTheirWay = new WeakMap();
function followPolls(page) {
  if (pollsOnTheirWay.has(page)) return;
  const pending = new Set();
  pollsOnTheirWay.set(page, pending);
  page.on('request', (r) => { if (r.url().endsWith('/api/v1/state')) pending.add(r); });
  const done = (r) => pending.delete(r);
  page.on('requestfinished', done);
  page.on('requestfailed', done);
}

// Hides the page and waits until no poll is on its way whose answer could still change
// it. Hiding closes the live state stream at once and stops the polls.
async function hideBetweenPolls(page) {
  await setVisibility(page, 'hidden');
  const pending = pollsOnTheirWay.get(page);
  await eventually(async () => pending.size === 0 || undefined, { what: 'no state poll on its way' });
}

async function openApp(suite) {
  followPolls(suite.page);
  await suite.page.goto(suite.server.url + '/app/');
  return showsPlayerTrack(suite.page, suite.server);
}

describe('phone app', () => {
  const suite = useQuaverly({ style: 'normal' }, newPhonePage);
  const page = () => suite.page;
  before(() => openApp(suite));
  // The state as the API tells it, for what the player's file does not say.
  const apiState = async () => (await fetch(`${suite.server.url}/api/v1/state`)).json();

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
    // The player fills its queue, then plays it: a look between the two sees the found
    // track, stopped.
    await eventually(async () => {
      const now = await suite.server.playerState();
      assert.ok(expected.some((t) => t.id === now.track), `plays ${now.track}, a track found`);
      assert.ok(!library.playlists.some((p) => p.id === now.playlist), 'from the results playlist');
      assert.equal(now.transport, 'playing');
      return now;
    });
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

  it('"Play next" and "Add to queue" on a found track put it into the player\'s queue', async () => {
    const queue = async () => (await fetch(`${suite.server.url}/api/v1/queue?count=1000`)).json();
    const playing = await apiState();
    const chosen = [...library.tracks.values()].find((t) => t.name && t.name.length > 6 && t.id !== playing.track.id);
    await showTab(page(), 'Search');
    await page().getByRole('searchbox').fill(chosen.name);
    const first = page().locator(`#search-tracks li[data-track="${chosen.id}"]`);
    await first.waitFor();
    const id = chosen.id;
    const name = await first.locator('.line').textContent();
    const before = await queue();
    await first.getByRole('button', { name: `Play next: ${name}`, exact: true }).tap();
    await page().getByRole('status').filter({ hasText: `Plays next: ${name}` }).waitFor();
    let after = await queue();
    assert.equal(after.length, before.length + 1);
    assert.equal(after.tracks[before.current + 1].id, id);
    await first.getByRole('button', { name: `Add to queue: ${name}`, exact: true }).tap();
    await page().getByRole('status').filter({ hasText: `Added to the queue: ${name}` }).waitFor();
    after = await queue();
    assert.equal(after.length, before.length + 2);
    assert.equal(after.tracks[after.length - 1].id, id);
    // The playlist that played before, for what follows.
    const restored = await fetch(`${suite.server.url}/api/v1/play`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Origin: suite.server.url },
      body: JSON.stringify({ playlist: playing.playlist.id, track: playing.track.id }),
    });
    assert.equal(restored.status, 200);
  });

  it('the back button goes up one level in Browse and Playlists, then leaves the view', async () => {
    const chosen = [...library.tracks.values()].find((t) => t.genre && t.artist);
    await showTab(page(), 'Playing');
    await showTab(page(), 'Browse');
    const back = page().getByRole('button', { name: 'Back', exact: true });
    while (await back.isVisible()) await back.tap();
    const shows = async (heading) => {
      await page().locator('#browse-title').getByText(heading, { exact: true }).waitFor();
      assert.equal(new URL(page().url()).hash, '#browse');
    };
    await page().getByRole('button', { name: 'Genres', exact: true }).tap();
    await shows('Genres');
    await page().locator('#browse-list').getByRole('button', { name: chosen.genre, exact: true }).tap();
    await shows(chosen.genre);
    await page().locator('#browse-list').getByRole('button', { name: chosen.artist, exact: true }).tap();
    await shows(chosen.artist);
    await page().goBack();
    await shows(chosen.genre);
    // The on-screen back button goes the same way.
    await back.tap();
    await shows('Genres');
    await page().goBack();
    await shows('Browse');
    assert.equal(await page().getByRole('button', { name: 'Genres', exact: true }).isVisible(), true);
    await page().goBack();
    await page().locator('#now').waitFor();
    assert.equal(new URL(page().url()).hash, '#now');

    const evening = playlistNamed('Evening Quiet');
    await showTab(page(), 'Playlists');
    await page().locator('#playlist-list').getByRole('button', { name: evening.name, exact: true }).tap();
    await page().locator('#playlist-name').getByText(evening.name, { exact: true }).waitFor();
    await page().goBack();
    await page().locator('#playlists-index').waitFor();
    assert.equal(new URL(page().url()).hash, '#playlists');
  });

  it('a change made elsewhere shows within half a second, without a request from the app', async () => {
    await showTab(page(), 'Playing');
    const before = await showsPlayerTrack(page(), suite.server);
    const expected = track(trackBeside(before, +1));
    // The API's requests (a new cover is a picture, not a poll).
    const requests = [];
    const noteRequest = (r) => { if (r.url().includes('/api/')) requests.push(r.url()); };
    page().on('request', noteRequest);
    let shownAfter;
    try {
      // The stream is open once the app has stopped polling.
      await eventually(async () => {
        requests.length = 0;
        await page().waitForTimeout(1200);
        assert.deepEqual(requests, [], 'the app still polls');
        return true;
      }, { timeoutMs: 8000, what: 'the app to listen instead of polling' });
      requests.length = 0;
      const sentAt = Date.now();
      const moved = await fetch(`${suite.server.url}/api/v1/next`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Origin: suite.server.url },
        body: '{}',
      });
      assert.equal(moved.status, 200);
      await page().locator('#title').getByText(expected.name, { exact: true }).waitFor({ timeout: 5000 });
      shownAfter = Date.now() - sentAt;
    } finally {
      page().off('request', noteRequest);
    }
    assert.deepEqual(requests, [], 'no request from the app');
    assert.ok(shownAfter < 500, `shown ${shownAfter} ms after the change`);
  });

  it('the seek bar moves the player to where it is tapped, and the step buttons by their seconds', async () => {
    await showTab(page(), 'Playing');
    await showsPlayerTrack(page(), suite.server);
    if ((await suite.server.playerState()).transport === 'playing') {
      await page().getByRole('button', { name: 'Pause', exact: true }).tap();
    }
    const { duration } = await eventually(async () => {
      const now = await apiState();
      assert.equal(now.status, 'paused');
      return now;
    });
    const target = Math.min(120, duration / 2);
    const bar = page().getByRole('slider', { name: 'Position in the track' });
    const box = await bar.boundingBox();
    assert.ok(box.height >= 44, `the bar is ${box.height} px high`);
    await page().touchscreen.tap(box.x + box.width * (target / duration), box.y + box.height / 2);
    const seeked = await eventually(async () => {
      const { elapsed } = await apiState();
      assert.ok(Math.abs(elapsed - target) <= 1, `the player is at ${elapsed} s for a tap at ${target} s`);
      return elapsed;
    });
    await page().getByRole('button', { name: 'Back 15 seconds' }).tap();
    await eventually(async () => {
      assert.equal((await apiState()).elapsed, seeked - 15);
      return true;
    });
    assert.equal(await text(page(), 'elapsed'), `${Math.floor((seeked - 15) / 60)}:${String((seeked - 15) % 60).padStart(2, '0')}`);
    await page().getByRole('button', { name: 'Play', exact: true }).tap();
  });

  it('says "Reconnecting…" with the clock stopped and the controls off while Quaverly is stopped', async () => {
    await showTab(page(), 'Playing');
    await showsPlayerTrack(page(), suite.server);
    await suite.server.halt();
    const reconnecting = page().getByRole('status').filter({ hasText: 'Reconnecting\u2026' });
    await reconnecting.waitFor({ timeout: 3000 });
    assert.equal(await page().getByRole('button', { name: 'Next track' }).isDisabled(), true);
    const clockBefore = await text(page(), 'elapsed');
    await page().waitForTimeout(1500);
    assert.equal(await text(page(), 'elapsed'), clockBefore, 'the clock stands');
    await suite.server.resume();
    await reconnecting.waitFor({ state: 'hidden', timeout: 2000 });
    assert.equal(await page().getByRole('button', { name: 'Next track' }).isDisabled(), false);
    await showsPlayerTrack(page(), suite.server);
  });

  it('the Queue view shows the player\'s queue, plays, moves, removes and clears it', async () => {
    const queue = async () => (await fetch(`${suite.server.url}/api/v1/queue?count=1000`)).json();
    const lines = () => page().locator('#queue-list li .line').allTextContents();
    const titles = (answer) => answer.tracks.map((t) => t.title);
    await showTab(page(), 'Queue');
    let now = await queue();
    assert.ok(now.length >= 3, `a queue of ${now.length}`);
    await eventually(async () => {
      assert.deepEqual(await lines(), titles(now));
      return true;
    });
    const current = page().locator('#queue-list li[aria-current="true"]');
    assert.equal(await current.getAttribute('data-position'), String(now.current));

    // Move the first entry down, then remove the last.
    const [first, second] = now.tracks;
    await page().getByRole('button', { name: `Move down: ${first.title}`, exact: true }).first().tap();
    now = await eventually(async () => {
      const moved = await queue();
      assert.deepEqual(moved.tracks.slice(0, 2).map((t) => t.id), [second.id, first.id]);
      assert.deepEqual(await lines(), titles(moved));
      return moved;
    });
    const last = now.tracks[now.length - 1];
    await page().locator(`#queue-list li[data-position="${now.length - 1}"]`).getByRole('button', { name: `Remove: ${last.title}` }).tap();
    now = await eventually(async () => {
      const removed = await queue();
      assert.equal(removed.length, now.length - 1);
      assert.deepEqual(await lines(), titles(removed));
      return removed;
    });

    // A tapped entry plays.
    await page().locator('#queue-list li[data-position="2"] > button').first().tap();
    await eventually(async () => {
      assert.equal((await suite.server.playerState()).track, now.tracks[2].id);
      assert.equal(await current.getAttribute('data-position'), '2');
      return true;
    });

    await page().getByRole('button', { name: 'Clear', exact: true }).tap();
    await page().getByText('The queue is empty.', { exact: true }).waitFor();
    assert.equal((await queue()).length, 0);
    await showTab(page(), 'Playing');
    await page().getByRole('button', { name: 'Play', exact: true }).tap();
    await showsPlayerTrack(page(), suite.server);
  });

  it('a stopped player reads "Stopped", with no playlist named', async () => {
    await showTab(page(), 'Playing');
    const cleared = await fetch(`${suite.server.url}/api/v1/queue/clear`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Origin: suite.server.url },
      body: '{}',
    });
    assert.equal(cleared.status, 200);
    await eventually(async () => {
      assert.equal(await text(page(), 'title'), 'Stopped');
      return true;
    });
    assert.equal(await text(page(), 'playing-from'), '');
    // Play from a stop starts the library again, for what follows.
    await page().getByRole('button', { name: 'Play', exact: true }).tap();
    await showsPlayerTrack(page(), suite.server);
  });

  it('has no sideways scrolling, a name on every control and thumb-sized controls, in every view', async () => {
    const evening = playlistNamed('Evening Quiet');
    // Each view is shown, and waited for, as the app itself marks it.
    const views = {
      'now playing': () => showTab(page(), 'Playing'),
      queue: async () => {
        await showTab(page(), 'Queue');
        await page().locator('#queue-list li').first().waitFor();
      },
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
    await assertLayoutOfViews(page(), views);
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

    // Logging out ends this phone's session: the form shows, and again after a reload.
    await page().getByRole('button', { name: 'Log out' }).tap();
    await password.waitFor();
    assert.equal(await page().locator('#now').isVisible(), false);
    await page().reload();
    await password.waitFor();
    assert.equal(await page().locator('#now').isVisible(), false);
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
