// What each control of the pages does, checked in the player's state and on the page it
// leads to. The control bar, the fancy frame's image map and the address bar all lead
// to these same routes.
import assert from 'node:assert/strict';
import { library, track } from './library.mjs';
import { shownField, linkTexts } from './suite.mjs';

// The built-in player's simulated audio CD, listed beside the library's playlists.
const AUDIO_CD = 'Audio CD';

const distinctSorted = (values) => [...new Set(values)].sort();

// The track a step away from the playing one in its playlist, without shuffle.
export function trackBeside(state, step) {
  const playlist = library.playlists.find((p) => p.id === state.playlist);
  const at = playlist.trackIds.indexOf(state.track);
  assert.ok(at >= 0, `track ${state.track} is not in playlist ${state.playlist}`);
  return playlist.trackIds[Math.min(Math.max(at + step, 0), playlist.trackIds.length - 1)];
}

function assertUnchanged(before, after, keys) {
  for (const key of keys) assert.equal(after[key], before[key], `${key} changed`);
}
const TRANSPORT_KEYS = ['transport', 'track', 'playlist', 'volume', 'muted'];

export async function assertShowsNowPlaying(page, state) {
  const playing = track(state.track);
  assert.equal(await shownField(page, 'Title'), playing.name);
  assert.equal(await shownField(page, 'Artist'), playing.artist);
  assert.equal(await shownField(page, 'Album'), playing.album);
}

const showsNowPlaying = (page, _before, after) => assertShowsNowPlaying(page, after);

export const CONTROLS = {
  next: {
    state: (before, after) => assert.equal(after.track, trackBeside(before, +1)),
    page: showsNowPlaying,
  },
  previous: {
    state: (before, after) => assert.equal(after.track, trackBeside(before, -1)),
    page: showsNowPlaying,
  },
  playPause: {
    state: (before, after) => {
      assert.equal(after.transport, before.transport === 'playing' ? 'paused' : 'playing');
      assert.equal(after.track, before.track);
    },
    page: showsNowPlaying,
  },
  nowPlaying: {
    state: (before, after) => assertUnchanged(before, after, TRANSPORT_KEYS),
    page: showsNowPlaying,
  },
  volumeUp: {
    state: (before, after) => assert.equal(Number(after.volume), Number(before.volume) + 10),
    page: showsNowPlaying,
  },
  volumeDown: {
    state: (before, after) => assert.equal(Number(after.volume), Number(before.volume) - 10),
    page: showsNowPlaying,
  },
  mute: {
    state: (before, after) => assert.equal(after.muted, before.muted === '1' ? '0' : '1'),
    page: showsNowPlaying,
  },
  playlists: {
    state: (before, after) => assertUnchanged(before, after, TRANSPORT_KEYS),
    page: async (page) =>
      assert.deepEqual(
        (await linkTexts(page, '/showplaylist.qv')).sort(),
        [AUDIO_CD, ...library.playlists.map((p) => p.name)].sort(),
      ),
  },
  browseGenres: {
    state: (before, after) => assertUnchanged(before, after, TRANSPORT_KEYS),
    page: async (page) =>
      assert.deepEqual(
        (await linkTexts(page, '/browsegenre.qv')).sort(),
        distinctSorted([...library.tracks.values()].map((t) => t.genre)),
      ),
  },
  browseArtists: {
    state: (before, after) => assertUnchanged(before, after, TRANSPORT_KEYS),
    page: async (page) =>
      assert.deepEqual(
        (await linkTexts(page, '/browseartist.qv')).sort(),
        distinctSorted([...library.tracks.values()].map((t) => t.artist)),
      ),
  },
  preferences: {
    state: (before, after) => assertUnchanged(before, after, TRANSPORT_KEYS),
    page: async (page) => assert.equal(await page.locator('form[name="formprefs"]').count(), 1),
  },
};

// Runs one control: the action leads the browser somewhere; checks the request it sent,
// the player's state before and after, and the page.
export async function checkControl(suite, { control, expectedRequest, act }) {
  const before = await suite.server.playerState();
  const requested = await act();
  assert.equal(requested, expectedRequest);
  const after = await suite.server.playerState();
  await CONTROLS[control].state(before, after);
  await CONTROLS[control].page(suite.page, before, after);
}
