// The phone app's Albums view, its menus and its dragging, on a phone-sized touch screen
// against the built-in player: what the app shows is checked against the API and the
// demo library, what it does in the player's own queue.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { useQuaverly } from '../support/suite.mjs';
import { newPhonePage } from '../support/browser.mjs';
import {
  eventually, text, showsPlayerTrack, showTab, assertNamedControls, assertTouchTargets, assertLayoutOfViews,
} from '../support/phone.mjs';
import { library } from '../support/library.mjs';
import { coverPixels, longPress, dragBy, tapFeedback } from '../support/touch.mjs';

// The demo library's albums with their tracks in disc and track order.
function libraryAlbums() {
  const albums = new Map();
  for (const t of library.tracks.values()) {
    if (!t.album) continue;
    const key = `${t.album}\u0000${t.albumArtist}`;
    if (!albums.has(key)) albums.set(key, { name: t.album, artist: t.albumArtist, genre: t.genre, tracks: [] });
    albums.get(key).tracks.push(t);
  }
  for (const a of albums.values()) a.tracks.sort((x, y) => (x.discNumber - y.discNumber) || (x.trackNumber - y.trackNumber));
  return [...albums.values()];
}

describe('phone app: albums, menus and dragging', () => {
  const suite = useQuaverly({ style: 'normal' }, newPhonePage);
  const page = () => suite.page;
  const get = async (path) => (await fetch(`${suite.server.url}/api/v1/${path}`)).json();
  const post = (path, body) => fetch(`${suite.server.url}/api/v1/${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Origin: suite.server.url },
    body: JSON.stringify(body),
  });
  const queueIds = async () => (await get('queue?count=1000')).tracks.map((t) => t.id);
  const grid = () => page().locator('#album-grid');
  const gridNames = () => grid().locator('.line').allTextContents();
  const apiNames = async (query) => (await get('albums?' + query)).albums.map((a) => a.name);
  const albums = libraryAlbums();
  // An album of several tracks, the first listed.
  const chosen = albums.find((a) => a.tracks.length >= 4);
  const chosenId = async () => (await get('albums')).albums.find((a) => a.name === chosen.name).id;

  before(async () => {
    await page().goto(suite.server.url + '/app/');
    await showsPlayerTrack(page(), suite.server);
  });

  // Shows the grid (the Albums tab at its top level) with every album in it.
  async function showGrid() {
    await showTab(page(), 'Albums');
    const back = page().locator('#albums .back:visible');
    while (await back.count()) {
      await back.tap();
      await eventually(async () => (await back.count()) === 0 || (await page().locator('#albums-index').isVisible()) || undefined);
    }
    await page().locator('#albums-index').waitFor();
  }

  const openAlbum = async (name) => {
    await grid().getByRole('button', { name: new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')},`) }).tap();
    await page().locator('#album-name').getByText(name, { exact: true }).waitFor();
  };

  it('the grid shows every album\'s cover, by artist or by name, and of one genre', async () => {
    await showGrid();
    const byArtist = await apiNames('sort=artist');
    assert.deepEqual([...byArtist].sort(), albums.map((a) => a.name).sort());
    await eventually(async () => {
      assert.deepEqual(await gridNames(), byArtist);
      return true;
    });
    assert.equal(await text(page(), 'albums-summary'), `${albums.length} albums`);

    // Lazy covers of the size the grid shows, each loaded.
    const covers = await grid().locator('img').evaluateAll((images) => images.map((img) => ({
      loading: img.loading,
      size: Number(new URL(img.src).searchParams.get('size')),
      needed: Math.ceil(img.getBoundingClientRect().width * devicePixelRatio),
    })));
    for (const cover of covers) {
      assert.equal(cover.loading, 'lazy');
      assert.ok(cover.size >= cover.needed && cover.size <= 1024, `a cover of ${cover.size} px for ${cover.needed}`);
    }
    const first = grid().locator('li').first();
    const answer = (await get('albums?sort=artist')).albums[0];
    const album = await get('album/' + answer.id);
    // The first album's cover is the picture of its cover track, as the API makes it.
    const size = covers[0].size;
    await eventually(async () => (await first.locator('img').evaluate((img) => img.complete && img.naturalWidth > 0)) || undefined,
      { what: 'the first cover loaded' });
    const shown = await coverPixels(page(), first.locator('img'));
    const expected = await coverPixels(page(), `/api/v1/art/track/${album.tracks[0].id}?size=${size}`);
    assert.deepEqual(shown, expected);

    await page().getByRole('button', { name: 'By name', exact: true }).tap();
    const byName = await apiNames('sort=name');
    assert.notDeepEqual(byName, byArtist);
    await eventually(async () => {
      assert.deepEqual(await gridNames(), byName);
      return true;
    });
    assert.equal(await page().getByRole('button', { name: 'By name', exact: true }).getAttribute('aria-pressed'), 'true');

    const genre = chosen.genre;
    await page().getByRole('combobox', { name: 'Genre' }).selectOption(genre);
    const ofGenre = albums.filter((a) => a.tracks.some((t) => t.genre === genre)).map((a) => a.name);
    await eventually(async () => {
      assert.deepEqual((await gridNames()).sort(), ofGenre.sort());
      return true;
    });
    assert.deepEqual(await gridNames(), await apiNames(`sort=name&genre=${encodeURIComponent(genre)}`));
    await page().getByRole('combobox', { name: 'Genre' }).selectOption('');
    await page().getByRole('button', { name: 'By artist', exact: true }).tap();
    await eventually(async () => {
      assert.deepEqual(await gridNames(), byArtist);
      return true;
    });
  });

  it('an album lists its tracks by number and plays from its third in track order', async () => {
    await showGrid();
    await openAlbum(chosen.name);
    const rows = page().locator('#album-tracks li');
    await eventually(async () => {
      assert.deepEqual(await rows.locator('.line').allTextContents(), chosen.tracks.map((t) => t.name));
      return true;
    });
    assert.deepEqual(await rows.locator('.no').allTextContents(), chosen.tracks.map((t) => String(t.trackNumber)));
    assert.equal(await page().locator('#album-cover').getAttribute('alt'), `Cover of ${chosen.name}`);

    await rows.nth(2).locator('> button').first().tap();
    const third = chosen.tracks[2];
    await eventually(async () => {
      assert.equal((await suite.server.playerState()).track, third.id);
      return true;
    });
    assert.deepEqual(await queueIds(), chosen.tracks.map((t) => t.id));
    assert.equal((await get('state')).queue.current, 2);
    await eventually(async () => {
      assert.equal(await rows.nth(2).getAttribute('aria-current'), 'true');
      return true;
    });
  });

  it('the album\'s artist opens their albums, and back goes up one level at a time', async () => {
    await showGrid();
    await openAlbum(chosen.name);
    await page().getByRole('button', { name: `Albums by ${chosen.artist}`, exact: true }).tap();
    await page().locator('#artist-name').getByText(chosen.artist, { exact: true }).waitFor();
    const theirs = albums.filter((a) => a.artist === chosen.artist || a.tracks.some((t) => t.artist === chosen.artist));
    await eventually(async () => {
      assert.deepEqual((await page().locator('#artist-albums .line').allTextContents()).sort(), theirs.map((a) => a.name).sort());
      return true;
    });
    assert.equal(new URL(page().url()).hash, '#albums');
    await page().goBack();
    await page().locator('#album-detail').waitFor();
    assert.equal(await text(page(), 'album-name'), chosen.name);
    await page().goBack();
    await page().locator('#albums-index').waitFor();
    assert.equal(new URL(page().url()).hash, '#albums');

    // From Browse: an artist's level leads to their albums in the Albums view.
    await showTab(page(), 'Browse');
    await page().getByRole('button', { name: 'All artists', exact: true }).tap();
    await page().locator('#browse-list').getByRole('button', { name: chosen.artist, exact: true }).tap();
    await page().getByRole('button', { name: `Albums by ${chosen.artist}`, exact: true }).tap();
    await page().locator('#artist-name').getByText(chosen.artist, { exact: true }).waitFor();
    assert.equal(new URL(page().url()).hash, '#albums');
    // Back returns to where the artist was opened, and Browse still goes up from there.
    await page().goBack();
    await page().locator('#browse-title').getByText(chosen.artist, { exact: true }).waitFor();
    assert.equal(new URL(page().url()).hash, '#browse');
    await page().goBack();
    await page().locator('#browse-title').getByText('All artists', { exact: true }).waitFor();
    // There again, the Albums tab shows the grid and stays in the Albums view.
    await page().locator('#browse-list').getByRole('button', { name: chosen.artist, exact: true }).tap();
    await page().getByRole('button', { name: `Albums by ${chosen.artist}`, exact: true }).tap();
    await page().locator('#artist-name').getByText(chosen.artist, { exact: true }).waitFor();
    await page().getByRole('navigation').getByRole('link', { name: 'Albums', exact: true }).tap();
    await page().locator('#albums-index').waitFor();
    assert.equal(new URL(page().url()).hash, '#albums');
  });

  it('"Play next" and "Add to queue" on album, artist and playlist rows, as buttons and by a long press', async () => {
    await post('play', { album: await chosenId() });
    const cases = [
      {
        what: 'an album tile\'s Play next',
        show: showGrid,
        act: () => grid().getByRole('button', { name: `Play next: ${chosen.name}`, exact: true }).tap(),
        notice: `Plays next: ${chosen.name}`,
        added: chosen.tracks.map((t) => t.id),
        at: 'next',
      },
      {
        what: 'a playlist row\'s Add to queue',
        show: () => showTab(page(), 'Playlists'),
        act: () => page().locator('#playlist-list').getByRole('button', { name: `Add to queue: ${library.playlists[1].name}`, exact: true }).tap(),
        notice: `Added to the queue: ${library.playlists[1].name}`,
        added: library.playlists[1].trackIds,
        at: 'end',
      },
      {
        what: 'a long press on an album tile, then Add to queue',
        show: showGrid,
        act: async () => {
          await longPress(page(), grid().locator('li').filter({ hasText: chosen.name }).locator('img'));
          const menu = page().getByRole('dialog');
          assert.equal(await menu.locator('#menu-title').textContent(), chosen.name);
          await assertNamedControls(page(), 'the menu');
          await assertTouchTargets(page(), 'the menu');
          await menu.getByRole('button', { name: 'Add to queue', exact: true }).tap();
          await menu.waitFor({ state: 'hidden' });
        },
        notice: `Added to the queue: ${chosen.name}`,
        added: chosen.tracks.map((t) => t.id),
        at: 'end',
      },
      {
        what: 'a long press on an album\'s track row, then Play next',
        show: async () => {
          await showGrid();
          await openAlbum(chosen.name);
        },
        act: async () => {
          await longPress(page(), page().locator('#album-tracks li').nth(3).locator('.line'));
          const menu = page().getByRole('dialog');
          assert.equal(await menu.locator('#menu-title').textContent(), chosen.tracks[3].name);
          await menu.getByRole('button', { name: 'Play next', exact: true }).tap();
          await menu.waitFor({ state: 'hidden' });
        },
        notice: `Plays next: ${chosen.tracks[3].name}`,
        added: [chosen.tracks[3].id],
        at: 'next',
      },
      {
        what: 'an artist row\'s Add to queue in Browse',
        show: async () => {
          await showTab(page(), 'Browse');
          await page().getByRole('button', { name: 'All artists', exact: true }).tap();
          await page().locator('#browse-title').getByText('All artists', { exact: true }).waitFor();
        },
        act: () => page().locator('#browse-list').getByRole('button', { name: `Add to queue: ${chosen.artist}`, exact: true }).tap(),
        notice: `Added to the queue: ${chosen.artist}`,
        added: [...library.tracks.values()].filter((t) => t.artist === chosen.artist).map((t) => t.id),
        at: 'end',
        anyOrder: true,
      },
    ];
    for (const c of cases) {
      await c.show();
      const before = await get('queue?count=1000');
      await c.act();
      await page().getByRole('status').filter({ hasText: c.notice }).waitFor();
      const after = await queueIds();
      const at = c.at === 'next' ? before.current + 1 : before.length;
      const put = after.slice(at, at + c.added.length);
      // An artist's tracks come in the library's order, not the test's.
      if (c.anyOrder) assert.deepEqual([...put].sort(), [...c.added].sort(), c.what);
      else assert.deepEqual(put, c.added, c.what);
      assert.equal(after.length, before.length + c.added.length, c.what);
    }
    // A long press that ends without a choice changes nothing, and a short tap opens.
    await showGrid();
    const before = await queueIds();
    await longPress(page(), grid().locator('li').first().locator('img'));
    await page().getByRole('dialog').getByRole('button', { name: 'Cancel', exact: true }).tap();
    await page().getByRole('dialog').waitFor({ state: 'hidden' });
    assert.deepEqual(await queueIds(), before);
    assert.equal(await page().locator('#albums-index').isVisible(), true, 'the long press opened nothing');
  });

  it('a queue entry dragged by its grip moves there in the player\'s queue', async () => {
    await post('play', { album: await chosenId() });
    await showTab(page(), 'Queue');
    const queue = await get('queue?count=1000');
    const lines = () => page().locator('#queue-list li .line').allTextContents();
    await eventually(async () => {
      assert.deepEqual(await lines(), queue.tracks.map((t) => t.title));
      return true;
    });
    const rows = page().locator('#queue-list li');
    const height = (await rows.nth(0).boundingBox()).height;
    // The first entry three rows down, the fifth two rows up.
    for (const [from, to] of [[0, 3], [4, 2]]) {
      const before = await queueIds();
      await dragBy(page(), rows.nth(from).locator('.grip'), (to - from) * height);
      const expected = [...before];
      expected.splice(to, 0, ...expected.splice(from, 1));
      await eventually(async () => {
        assert.deepEqual(await queueIds(), expected);
        assert.deepEqual(await lines(), (await get('queue?count=1000')).tracks.map((t) => t.title));
        return true;
      });
    }
  });

  it('every tap shows within 300 ms: a busy mark at once, then the answer', async () => {
    await showGrid();
    await openAlbum(chosen.name);
    const cases = [
      ['the album\'s Play next', page().getByRole('button', { name: `Play next: ${chosen.name}`, exact: true }).first()],
      ['a track row', page().locator('#album-tracks li').nth(1).locator('> button').first()],
    ];
    for (const [what, button] of cases) {
      const { pressedMs, settled } = await tapFeedback(page(), button);
      assert.ok(pressedMs < 300, `${what}: marked ${pressedMs} ms after the tap`);
      assert.equal(settled, true, `${what}: the busy mark goes with the answer`);
    }
    await showTab(page(), 'Playing');
    const { pressedMs } = await tapFeedback(page(), page().getByRole('button', { name: 'Next track' }));
    assert.ok(pressedMs < 300, `Next track: marked ${pressedMs} ms after the tap`);
  });

  it('has no sideways scrolling, a name on every control and thumb-sized controls in the new views', async () => {
    const views = {
      'the album grid': async () => {
        await showGrid();
        await grid().locator('li').first().waitFor();
      },
      'an album': () => openAlbum(chosen.name),
      'an artist': async () => {
        await page().getByRole('button', { name: `Albums by ${chosen.artist}`, exact: true }).tap();
        await page().locator('#artist-albums li').first().waitFor();
      },
      'the queue with its grips': async () => {
        await showTab(page(), 'Queue');
        await page().locator('#queue-list li .grip').first().waitFor();
      },
    };
    await assertLayoutOfViews(page(), views);
  });
});
