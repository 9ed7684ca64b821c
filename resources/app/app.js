// Quaverly's phone app: the JSON API of /api/v1/ behind a one-page remote. Nothing here
// is fetched from outside the machine, and every text from the player is set as text.
'use strict';

const POLL_MS = 1000;
const SEARCH_DELAY_MS = 150;
const VOLUME_HOLD_MS = 1500; // a poll does not move the slider under the finger
const REPEAT_NEXT = { off: 'all', all: 'one', one: 'off' };

const $ = (id) => document.getElementById(id);

// ---- The API -------------------------------------------------------------------------

class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

async function api(path, body, signal) {
  const init = body === undefined
    ? { signal }
    : { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body), signal };
  const response = await fetch('/api/v1/' + path, init);
  let data = null;
  try {
    data = await response.json();
  } catch {
    // a reply without JSON: its status says enough
  }
  if (response.status === 401 && path !== 'login') showLogin();
  if (!response.ok) throw new ApiError(response.status, (data && data.error) || response.statusText);
  return data;
}

let noticeTimer;
function notify(message) {
  const notice = $('notice');
  notice.textContent = message;
  notice.hidden = false;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => { notice.hidden = true; }, 4000);
}

// Errors the app already shows another way (the login form, a dropped search) are quiet.
function report(error) {
  if (error.name === 'AbortError' || error.status === 401) return;
  notify(error.message || 'Quaverly did not answer.');
}

// ---- Small DOM helpers ---------------------------------------------------------------

function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'onclick') node.addEventListener('click', value);
    else if (name === 'dataset') Object.assign(node.dataset, value);
    else node.setAttribute(name, value);
  }
  node.append(...children);
  return node;
}

function icon(name) {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  const use = document.createElementNS('http://www.w3.org/2000/svg', 'use');
  use.setAttribute('href', '#i-' + name);
  svg.setAttribute('aria-hidden', 'true');
  svg.append(use);
  return svg;
}

// One row of a list: a main button with a line and an optional second line, and an
// optional play button beside it.
function row({ line, sub, onTap, label, play, playLabel, data }) {
  const main = el('button', { type: 'button', onclick: onTap },
    el('span', { class: 'line' }, line || '\u00a0'),
    ...(sub ? [el('span', { class: 'sub' }, sub)] : []));
  if (label) main.setAttribute('aria-label', label);
  const item = el('li', data ? { dataset: data } : {}, main);
  if (play) item.append(el('button', { type: 'button', class: 'play', 'aria-label': playLabel, onclick: play }, icon('play')));
  return item;
}

const joined = (...parts) => parts.filter(Boolean).join(' \u00b7 ');

function clock(seconds) {
  if (seconds == null) return '';
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

// ---- Now playing ---------------------------------------------------------------------

let state = null;
let stateAt = 0;        // performance.now() when state arrived
let stateRequests = 0;  // answers older than the newest shown are dropped
let stateShown = 0;
let volumeHeldUntil = 0;

// Sends a command, or reads the state, and shows the state it answers with.
async function stateCall(path, body) {
  const ticket = ++stateRequests;
  const answer = await api(path, body);
  if (ticket > stateShown) {
    stateShown = ticket;
    showState(answer);
  }
  return answer;
}

function command(path, body = {}) {
  return stateCall(path, body).catch(report);
}

function showState(next) {
  const before = state;
  state = next;
  stateAt = performance.now();
  const track = next.track;
  $('title').textContent = track ? track.title : (next.message || 'Not playing');
  $('artist').textContent = track ? track.artist : '';
  $('album').textContent = track ? track.album : '';
  const wanted = next.art || 'icon.svg';
  if ($('art').getAttribute('src') !== wanted) $('art').src = wanted;
  $('art').alt = next.art ? 'Album art' : '';
  $('playing-from').textContent = next.playlist ? 'From ' + next.playlist.name : '';

  const playing = next.status === 'playing';
  const button = $('playpause');
  button.setAttribute('aria-label', playing ? 'Pause' : 'Play');
  button.querySelector('use').setAttribute('href', playing ? '#i-pause' : '#i-play');

  showVolume(next);
  $('shuffle').hidden = next.shuffle == null;
  $('shuffle').setAttribute('aria-pressed', String(next.shuffle === true));
  $('repeat').hidden = next.repeat == null;
  $('repeat').classList.toggle('on', next.repeat != null && next.repeat !== 'off');
  $('repeat-text').textContent = 'Repeat: ' + (next.repeat || 'off');
  $('browse-tab').hidden = !next.database;

  showProgress();
  markPlaying();
  if (!before || JSON.stringify(before.track) !== JSON.stringify(track) || before.art !== next.art) updateMediaSession(next);
  if (!before || before.status !== next.status) setPlaybackState(next.status);
}

function showVolume(next) {
  const known = next.volume != null;
  $('volume').hidden = !known;
  $('volume-down').hidden = known;
  $('volume-up').hidden = known;
  if (known && performance.now() > volumeHeldUntil) $('volume').value = next.volume;
  const mute = $('mute');
  mute.setAttribute('aria-pressed', String(next.muted === true));
  mute.setAttribute('aria-label', next.muted ? 'Unmute' : 'Mute');
  mute.querySelector('use').setAttribute('href', next.muted ? '#i-muted' : '#i-speaker');
}

// The elapsed time goes on between polls while the track plays.
function elapsedNow() {
  if (!state || state.elapsed == null) return null;
  let elapsed = state.elapsed;
  if (state.status === 'playing') elapsed += (performance.now() - stateAt) / 1000;
  return state.duration ? Math.min(elapsed, state.duration) : elapsed;
}

function showProgress() {
  const elapsed = elapsedNow();
  const duration = state && state.duration;
  const fraction = elapsed != null && duration ? elapsed / duration : 0;
  $('bar-fill').style.transform = `scaleX(${fraction})`;
  $('bar').setAttribute('aria-valuemax', String(duration || 0));
  $('bar').setAttribute('aria-valuenow', String(Math.floor(elapsed || 0)));
  $('bar').setAttribute('aria-valuetext', duration ? `${clock(elapsed)} of ${clock(duration)}` : '');
  $('elapsed').textContent = clock(elapsed);
  $('duration').textContent = clock(duration);
}

const PROGRESS_MS = 250;
function tick() {
  if (state && state.status === 'playing' && document.visibilityState === 'visible') showProgress();
}

let pollTimer;
let polling = false;
async function poll() {
  clearTimeout(pollTimer);
  if (polling || !$('login').hidden) return;
  polling = true;
  try {
    await stateCall('state');
  } catch (error) {
    report(error);
  } finally {
    polling = false;
    if (document.visibilityState === 'visible' && $('login').hidden) pollTimer = setTimeout(poll, POLL_MS);
  }
}

// ---- Media Session: lock screen and notification controls ------------------------------

function updateMediaSession(next) {
  if (!('mediaSession' in navigator)) return;
  const track = next.track;
  navigator.mediaSession.metadata = track
    ? new MediaMetadata({
      title: track.title,
      artist: track.artist,
      album: track.album,
      artwork: [next.art ? { src: new URL(next.art, location.href).href } : { src: new URL('icon-512.png', location.href).href, sizes: '512x512', type: 'image/png' }],
    })
    : null;
}

function setPlaybackState(status) {
  if (!('mediaSession' in navigator)) return;
  navigator.mediaSession.playbackState = status === 'stopped' ? 'none' : status;
}

function installMediaSession() {
  if (!('mediaSession' in navigator)) return;
  const handlers = {
    play: () => { if (!state || state.status !== 'playing') command('playpause'); },
    pause: () => { if (state && state.status === 'playing') command('playpause'); },
    previoustrack: () => command('previous'),
    nexttrack: () => command('next'),
  };
  for (const [action, handler] of Object.entries(handlers)) {
    try {
      navigator.mediaSession.setActionHandler(action, handler);
    } catch {
      // this browser does not know the action
    }
  }
}

// ---- Playlists -----------------------------------------------------------------------

let openPlaylist = null; // {id, name, page, pages}
let playlistsAsked = 0; // an answer to an older tap than the newest is not shown

async function showPlaylists() {
  const asked = ++playlistsAsked;
  $('playlists-index').hidden = false;
  $('playlist-detail').hidden = true;
  try {
    const { playlists } = await api('playlists');
    if (asked !== playlistsAsked) return;
    $('playlist-list').replaceChildren(...playlists.map((p) => row({
      line: p.name,
      onTap: () => showPlaylist(p.id),
      play: () => command('play', { playlist: p.id }),
      playLabel: 'Play ' + p.name,
    })));
  } catch (error) {
    report(error);
  }
}

async function showPlaylist(id, page = 1) {
  const asked = ++playlistsAsked;
  try {
    const answer = await api(`playlist/${encodeURIComponent(id)}?page=${page}`);
    if (asked !== playlistsAsked) return;
    openPlaylist = { id: answer.id, name: answer.name, page: answer.page, pages: answer.pages };
    $('playlist-name').textContent = answer.name;
    $('playlist-play').setAttribute('aria-label', 'Play all: ' + answer.name);
    const rows = answer.tracks.map((t) => row({
      line: t.title,
      sub: t.artist,
      data: { track: t.id, playlist: answer.id },
      onTap: () => command('play', { playlist: answer.id, track: t.id }),
    }));
    if (page === 1) $('playlist-tracks').replaceChildren(...rows);
    else $('playlist-tracks').append(...rows);
    $('playlist-more').hidden = answer.page >= answer.pages;
    $('playlists-index').hidden = true;
    $('playlist-detail').hidden = false;
    markPlaying();
  } catch (error) {
    report(error);
  }
}

// The playing track is marked wherever it is listed in the playlist it plays in.
function markPlaying() {
  const track = state && state.track;
  const playlist = state && state.playlist;
  for (const item of document.querySelectorAll('li[data-track]')) {
    const playing = Boolean(track && track.id != null && item.dataset.track === track.id &&
      (!playlist || item.dataset.playlist === playlist.id));
    if (playing) item.setAttribute('aria-current', 'true');
    else item.removeAttribute('aria-current');
  }
}

// ---- Search as you type --------------------------------------------------------------

let searchTimer;
let searchAbort = null;
let shownSearch = null; // {q, type, page, pages}

function searchSoon() {
  clearTimeout(searchTimer);
  searchTimer = setTimeout(() => search($('search-input').value.trim(), 'all'), SEARCH_DELAY_MS);
}

async function search(q, type, page = 1) {
  if (searchAbort) searchAbort.abort(); // a stale answer is never shown
  if (!q) {
    searchAbort = null;
    shownSearch = null;
    $('search-results').replaceChildren();
    $('search-summary').textContent = '';
    $('search-play').hidden = true;
    $('search-more').hidden = true;
    return;
  }
  const abort = new AbortController();
  searchAbort = abort;
  try {
    const answer = await api(`search?q=${encodeURIComponent(q)}&type=${type}&page=${page}`, undefined, abort.signal);
    if (searchAbort !== abort) return;
    showResults(answer, page > 1);
  } catch (error) {
    report(error);
  }
}

function showResults(answer, more) {
  shownSearch = { q: answer.q, type: answer.type, page: answer.page, pages: answer.pages };
  const trackRows = answer.tracks.map((t) => row({
    line: t.title,
    sub: joined(t.artist, t.album),
    data: { track: t.id, playlist: t.playlist },
    onTap: () => command('play', { playlist: t.playlist, track: t.id }),
  }));
  const summary = answer.total === 0 ? `Nothing found for \u201c${answer.q}\u201d.`
    : `${answer.total} track${answer.total === 1 ? '' : 's'}` + (answer.type === 'all' ? '' : ` (${answer.type}: ${answer.q})`);
  $('search-summary').textContent = summary;
  $('search-play').hidden = answer.total === 0;
  $('search-more').hidden = answer.page >= answer.pages;
  if (more) {
    $('search-tracks').append(...trackRows);
  } else {
    const groups = [];
    if (trackRows.length) groups.push(el('h2', { class: 'group-title' }, 'Tracks'), el('ul', { class: 'list', id: 'search-tracks' }, ...trackRows));
    if (answer.artists.length) {
      groups.push(el('h2', { class: 'group-title' }, 'Artists'), el('ul', { class: 'list' }, ...answer.artists.map((a) => row({
        line: a.name,
        onTap: () => { location.hash = '#browse'; showArtist(a, null); },
      }))));
    }
    if (answer.albums.length) {
      groups.push(el('h2', { class: 'group-title' }, 'Albums'), el('ul', { class: 'list' }, ...answer.albums.map((a) => row({
        line: a.name,
        sub: a.artist,
        onTap: () => search(a.name, 'album'),
      }))));
    }
    $('search-results').replaceChildren(...groups);
  }
  markPlaying();
}

// ---- Browse (with the track database) ------------------------------------------------

let browseBack = null;
let browseAsked = 0; // an answer to an older tap than the newest is not shown

function browseLevel(title, items, back) {
  $('browse-title').textContent = title;
  $('browse-choice').hidden = back !== null;
  $('browse-back').hidden = back === null;
  browseBack = back;
  $('browse-list').replaceChildren(...items);
  markPlaying();
}

async function browse(path, show) {
  const asked = ++browseAsked;
  try {
    const answer = await api('browse/' + path);
    if (asked === browseAsked) show(answer);
  } catch (error) {
    if (error.status === 409) $('browse-tab').hidden = true;
    report(error);
  }
}

function showBrowseStart() {
  ++browseAsked;
  browseLevel('Browse', [], null);
}

function showGenres() {
  browse('genres', ({ genres }) => browseLevel('Genres', genres.map((g) => row({
    line: g || '(no genre)',
    onTap: () => showArtists(g),
  })), showBrowseStart));
}

function showArtists(genre) {
  const query = genre == null ? '' : '?genre=' + encodeURIComponent(genre);
  browse('artists' + query, ({ artists }) => browseLevel(genre == null ? 'All artists' : genre, artists.map((a) => row({
    line: a.name || '(no artist)',
    onTap: () => showArtist(a, genre),
  })), genre == null ? showBrowseStart : showGenres));
}

function showArtist(artist, genre) {
  const query = genre == null ? '' : '?genre=' + encodeURIComponent(genre);
  browse(`artist/${encodeURIComponent(artist.id)}${query}`, (answer) => browseLevel(answer.name || '(no artist)', answer.tracks.map((t) => row({
    line: t.title,
    sub: t.album,
    data: { track: t.id, playlist: t.playlist },
    onTap: () => command('play', { playlist: t.playlist, track: t.id }),
  })), () => showArtists(genre)));
}

// ---- Login ---------------------------------------------------------------------------

function showLogin() {
  clearTimeout(pollTimer);
  for (const view of document.querySelectorAll('.view')) view.hidden = view.id !== 'login';
  $('tabs').hidden = true;
  $('password').focus();
}

async function logIn(event) {
  event.preventDefault();
  $('login-error').textContent = '';
  try {
    await api('login', { password: $('password').value });
    $('password').value = '';
    $('login').hidden = true;
    $('tabs').hidden = false;
    showView();
    poll();
  } catch (error) {
    $('login-error').textContent = error.message;
  }
}

// ---- Views ---------------------------------------------------------------------------

const VIEWS = ['now', 'playlists', 'search', 'browse'];

function showView() {
  if (!$('login').hidden) return;
  const wanted = location.hash.slice(1);
  const view = VIEWS.includes(wanted) ? wanted : 'now';
  for (const name of VIEWS) $(name).hidden = name !== view;
  for (const link of document.querySelectorAll('#tabs a')) {
    if (link.dataset.view === view) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
  if (view === 'playlists' && !$('playlist-list').childElementCount) showPlaylists();
  if (view === 'search') $('search-input').focus();
}

function wire() {
  $('previous').addEventListener('click', () => command('previous'));
  $('next').addEventListener('click', () => command('next'));
  $('playpause').addEventListener('click', () => command('playpause'));
  $('mute').addEventListener('click', () => command('mute'));
  $('volume-up').addEventListener('click', () => command('volume', { step: 'up' }));
  $('volume-down').addEventListener('click', () => command('volume', { step: 'down' }));
  $('volume').addEventListener('input', () => { volumeHeldUntil = performance.now() + VOLUME_HOLD_MS; });
  $('volume').addEventListener('change', () => {
    volumeHeldUntil = performance.now() + VOLUME_HOLD_MS;
    command('volume', { level: Number($('volume').value) });
  });
  $('shuffle').addEventListener('click', () => command('shuffle', { on: !(state && state.shuffle) }));
  $('repeat').addEventListener('click', () => command('repeat', { mode: REPEAT_NEXT[(state && state.repeat) || 'off'] }));

  $('playlist-play').addEventListener('click', () => openPlaylist && command('play', { playlist: openPlaylist.id }));
  $('playlist-more').addEventListener('click', () => openPlaylist && showPlaylist(openPlaylist.id, openPlaylist.page + 1));
  document.querySelector('[data-back="playlists-index"]').addEventListener('click', showPlaylists);

  $('search-input').addEventListener('input', searchSoon);
  $('search-form').addEventListener('submit', (event) => {
    event.preventDefault();
    clearTimeout(searchTimer);
    search($('search-input').value.trim(), 'all');
  });
  $('search-play').addEventListener('click', () => shownSearch && command('playresults', { q: shownSearch.q, type: shownSearch.type }));
  $('search-more').addEventListener('click', () => shownSearch && search(shownSearch.q, shownSearch.type, shownSearch.page + 1));

  $('browse-genres').addEventListener('click', showGenres);
  $('browse-artists').addEventListener('click', () => showArtists(null));
  $('browse-back').addEventListener('click', () => browseBack && browseBack());

  $('login-form').addEventListener('submit', logIn);
  window.addEventListener('hashchange', showView);
  // The phone woke up or the tab came back: be right at once, then every second.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') poll();
    else clearTimeout(pollTimer);
  });
}

wire();
installMediaSession();
showView();
poll();
setInterval(tick, PROGRESS_MS);
