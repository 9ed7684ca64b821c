// Quaverly's phone app: the JSON API of /api/v1/ behind a one-page remote. Nothing here
// is fetched from outside the machine, and every text from the player is set as text.
'use strict';

const POLL_MS = 1000;
const SEARCH_DELAY_MS = 150;
const VOLUME_HOLD_MS = 1500; // a poll does not move the slider under the finger
const REPEAT_NEXT = { off: 'all', all: 'one', one: 'off' };

const $ = (id) => document.getElementById(id);

// Beside the app's folder, relative: behind a reverse proxy at a sub-path (/music/app/)
// the API is at /music/api/v1/.
const API = '../api/v1/';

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
  let response;
  try {
    response = await fetch(API + path, init);
  } catch (error) {
    if (error.name !== 'AbortError') setReachable(false);
    throw error;
  }
  setReachable(true);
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

// Errors the app already shows another way (the login form, a dropped search, the
// reconnecting notice) are quiet.
function report(error) {
  if (error.name === 'AbortError' || error.status === 401 || !reachable) return;
  notify(error.message || 'Quaverly did not answer.');
}

// While Quaverly cannot be reached the clock stands, the controls of now playing are
// off and a notice stays until it answers again.
let reachable = true;
function setReachable(now) {
  if (now === reachable) return;
  reachable = now;
  document.body.classList.toggle('offline', !now);
  for (const button of document.querySelectorAll('#now button')) button.disabled = !now;
  const notice = $('notice');
  clearTimeout(noticeTimer);
  notice.textContent = now ? '' : 'Reconnecting\u2026';
  notice.hidden = now;
  if (now && state) stateAt = performance.now();
}

// ---- Small DOM helpers ---------------------------------------------------------------

// A tap shows at once: the button stays marked busy until what it started has answered
// (the new state, or the error in the notice).
function busyWhile(button, result) {
  if (!result || typeof result.then !== 'function') return;
  button.classList.add('busy');
  button.setAttribute('aria-busy', 'true');
  const done = () => {
    button.classList.remove('busy');
    button.removeAttribute('aria-busy');
  };
  result.then(done, done);
}

function tap(button, handler) {
  button.addEventListener('click', (event) => busyWhile(button, handler(event)));
}

function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'onclick') tap(node, value);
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

// One row of a list: a main button with a line, an optional second line and an optional
// number before them, an optional play button beside it, and "Play next" / "Add to queue"
// for the tracks it stands for (a track row's own track unless queue names others).
function row({ line, sub, no, onTap, label, play, playLabel, data, queue }) {
  const lines = [el('span', { class: 'line' }, line || '\u00a0'), ...(sub ? [el('span', { class: 'sub' }, sub)] : [])];
  const main = el('button', { type: 'button', onclick: onTap },
    ...(no == null ? lines : [el('span', { class: 'no' }, no), el('span', { class: 'text' }, ...lines)]));
  if (label) main.setAttribute('aria-label', label);
  const item = el('li', data ? { dataset: data } : {}, main);
  if (play) item.append(el('button', { type: 'button', class: 'play', 'aria-label': playLabel, onclick: play }, icon('play')));
  const tracks = queue || (data && data.track ? { track: data.track } : null);
  if (tracks && offers('queueadd')) item.append(...queueButtons(tracks, line, item));
  return item;
}

function queueAdd(at, tracks, name) {
  const done = at === 'next' ? 'Plays next' : 'Added to the queue';
  return stateCall('queue/add', { at, ...tracks }).then(() => notify(`${done}: ${name}`), report);
}

// "Play next" and "Add to queue" for the tracks a body names, as buttons and as the
// item's menu on a long press; the notice says it is done.
function queueButtons(tracks, name, item) {
  offerQueueMenu(item, tracks, name);
  const add = (at, label, iconName) => el('button', {
    type: 'button',
    class: 'edit',
    'aria-label': `${label}: ${name}`,
    onclick: () => queueAdd(at, tracks, name),
  }, icon(iconName));
  return [add('next', 'Play next', 'next'), add('end', 'Add to queue', 'plus')];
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
  // The player's own words only when it cannot be reached; stopped is "Stopped".
  $('title').textContent = track ? track.title : (next.answering === false && next.message) || 'Stopped';
  $('artist').textContent = track ? track.artist : '';
  $('album').textContent = track ? track.album : '';
  const wanted = next.art || 'icon.svg';
  if ($('art').getAttribute('src') !== wanted) $('art').src = wanted;
  $('art').alt = next.art ? 'Album art' : '';
  $('playing-from').textContent = next.playlist && next.playlist.name ? 'From ' + next.playlist.name : '';
  $('logout').hidden = !next.login;
  const seekable = canSeek(next);
  $('seek-steps').hidden = !(next.capabilities || []).includes('seek');
  for (const id of ['seek-back', 'seek-ahead']) $(id).disabled = !seekable || !reachable;
  $('bar').setAttribute('aria-disabled', String(!seekable));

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
  $('albums-tab').hidden = !next.database;
  if (!before && !$('albums').hidden) startAlbums(); // its rows offer what the player can do
  $('queue-tab').hidden = !(next.capabilities || []).includes('queue');
  followQueue();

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

// The elapsed time goes on between polls while the track plays (and Quaverly answers).
function elapsedNow() {
  if (!state || state.elapsed == null) return null;
  let elapsed = state.elapsed;
  if (state.status === 'playing' && reachable) elapsed += (performance.now() - stateAt) / 1000;
  return state.duration ? Math.min(elapsed, state.duration) : elapsed;
}

function showProgress() {
  const elapsed = seekShown != null ? seekShown : elapsedNow();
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
  if (state && state.status === 'playing' && reachable && document.visibilityState === 'visible') showProgress();
}

// ---- Seeking: tap or drag the bar, or step back and ahead ------------------------------

const SEEK_KEY_STEP = 5;
let seekShown = null; // seconds under the finger while it is on the bar

function canSeek(s) {
  return Boolean(s && s.duration && s.status !== 'stopped' && (s.capabilities || []).includes('seek'));
}

function seekSeconds(event) {
  const box = $('bar').getBoundingClientRect();
  return Math.min(1, Math.max(0, (event.clientX - box.left) / box.width)) * state.duration;
}

function seekTo(seconds) {
  if (!canSeek(state) || !reachable) return;
  const to = Math.max(0, Math.min(seconds, state.duration));
  // Shown at once; the answer brings the player's own time.
  state = { ...state, elapsed: to };
  stateAt = performance.now();
  showProgress();
  command('seek', { seconds: Math.round(to * 10) / 10 });
}

function wireSeeking() {
  const bar = $('bar');
  bar.addEventListener('pointerdown', (event) => {
    if (!canSeek(state) || !reachable) return;
    bar.setPointerCapture(event.pointerId);
    seekShown = seekSeconds(event);
    showProgress();
  });
  bar.addEventListener('pointermove', (event) => {
    if (seekShown == null) return;
    seekShown = seekSeconds(event);
    showProgress();
  });
  bar.addEventListener('pointerup', (event) => {
    if (seekShown == null) return;
    seekShown = null;
    seekTo(seekSeconds(event));
  });
  bar.addEventListener('pointercancel', () => {
    seekShown = null;
    showProgress();
  });
  bar.addEventListener('keydown', (event) => {
    const step = { ArrowLeft: -SEEK_KEY_STEP, ArrowRight: SEEK_KEY_STEP }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    seekTo((elapsedNow() || 0) + step);
  });
  $('seek-back').addEventListener('click', () => seekTo((elapsedNow() || 0) - 15));
  $('seek-ahead').addEventListener('click', () => seekTo((elapsedNow() || 0) + 30));
}

// ---- Keeping up: the live state, else a poll every second ------------------------------

let pollTimer;
let polling = false;
async function poll() {
  clearTimeout(pollTimer);
  if (polling || !$('login').hidden) return;
  polling = true;
  try {
    await stateCall('state');
    listen();
  } catch (error) {
    report(error);
  } finally {
    polling = false;
    if (document.visibilityState === 'visible' && $('login').hidden && !streaming) pollTimer = setTimeout(poll, POLL_MS);
  }
}

// The server tells each change as it happens; while its stream is open nothing is polled.
// A stream that fails is closed and polling takes over, which opens it again once
// Quaverly answers.
let events = null;
let streaming = false; // the stream has told a state
function listen() {
  if (events || !('EventSource' in window) || document.visibilityState !== 'visible' || !$('login').hidden) return;
  const source = new EventSource(API + 'events');
  events = source;
  source.addEventListener('state', (event) => {
    streaming = true;
    clearTimeout(pollTimer);
    setReachable(true);
    stateShown = ++stateRequests;
    showState(JSON.parse(event.data));
  });
  source.addEventListener('error', () => {
    stopListening();
    poll();
  });
}

function stopListening() {
  if (events) events.close();
  events = null;
  streaming = false;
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
      onTap: () => { openLevel(showPlaylists); showPlaylist(p.id); },
      play: () => command('play', { playlist: p.id }),
      playLabel: 'Play ' + p.name,
      queue: { playlist: p.id },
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

// ---- The queue -------------------------------------------------------------------------

const QUEUE_PAGE = 200;
let shownQueue = null; // {version, length, count}: what the list shows

const offers = (word) => Boolean(state && (state.capabilities || []).includes(word));

async function showQueue(count = QUEUE_PAGE) {
  try {
    const answer = await api(`queue?count=${Math.min(count, 1000)}`);
    shownQueue = { version: answer.version, length: answer.length, count: answer.tracks.length };
    const editable = { move: offers('queuemove'), remove: offers('queuedelete') };
    $('queue-list').replaceChildren(...answer.tracks.map((t) => queueRow(t, answer, editable)));
    markQueueCurrent();
    $('queue-summary').textContent = answer.length === 0 ? 'The queue is empty.'
      : `${answer.length} track${answer.length === 1 ? '' : 's'}`;
    $('queue-clear').hidden = answer.length === 0 || !offers('queueclear');
    $('queue-more').hidden = answer.tracks.length >= answer.length || answer.tracks.length >= 1000;
  } catch (error) {
    report(error);
  }
}

function queueRow(t, answer, editable) {
  const item = el('li', { dataset: { position: String(t.position) } },
    el('button', { type: 'button', onclick: () => command('queue/play', { position: t.position }) },
      el('span', { class: 'line' }, t.title || '\u00a0'),
      el('span', { class: 'sub' }, joined(t.artist, t.album))));
  const edit = (name, label, enabled, body) => {
    const button = el('button', { type: 'button', class: 'edit', 'aria-label': `${label}: ${t.title}`,
      onclick: () => command(name, body) }, icon(label === 'Remove' ? 'remove' : label === 'Move up' ? 'up' : 'down'));
    button.disabled = !enabled;
    return button;
  };
  if (editable.move) {
    item.append(el('span', { class: 'grip edit', 'aria-hidden': 'true', title: 'Drag to move' }, icon('grip')));
    item.append(edit('queue/move', 'Move up', t.position > 0, { from: t.position, to: t.position - 1 }),
      edit('queue/move', 'Move down', t.position < answer.length - 1, { from: t.position, to: t.position + 1 }));
  }
  if (editable.remove) item.append(edit('queue/delete', 'Remove', true, { positions: [t.position] }));
  return item;
}

// Reads the queue again when the state names a version other than the one shown: a
// change of the queue answers the state, here or from another client.
function followQueue(force = false) {
  if ($('queue').hidden || !state) return;
  const version = state.queue && state.queue.version;
  if (force || !shownQueue || shownQueue.version !== version) showQueue(Math.max(QUEUE_PAGE, shownQueue ? shownQueue.count : 0));
  else markQueueCurrent();
}

// Another entry playing leaves the queue's version as it was.
function markQueueCurrent() {
  const current = state && state.queue ? state.queue.current : null;
  for (const item of $('queue-list').children) {
    if (current != null && item.dataset.position === String(current)) item.setAttribute('aria-current', 'true');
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
  const nothing = answer.total === 0 && !answer.artists.length && !answer.albums.length;
  const summary = nothing ? `Nothing found for \u201c${answer.q}\u201d.`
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
        onTap: () => { openInView('browse', showBrowseStart); showArtist(a, null); },
        queue: { artist: a.id },
      }))));
    }
    if (answer.albums.length) {
      groups.push(el('h2', { class: 'group-title' }, 'Albums'), el('ul', { class: 'list' }, ...answer.albums.map((a) => row({
        line: a.name,
        sub: a.artist,
        onTap: () => openAlbumPage(a.id),
        queue: { album: a.id },
      }))));
    }
    $('search-results').replaceChildren(...groups);
  }
  markPlaying();
}

// ---- Browse (with the track database) ------------------------------------------------

let browseAsked = 0; // an answer to an older tap than the newest is not shown

function browseLevel(title, items, back) {
  $('browse-title').textContent = title;
  $('browse-choice').hidden = back !== null;
  $('browse-back').hidden = back === null;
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
    onTap: () => { openLevel(showGenres); showArtists(g); },
  })), showBrowseStart));
}

function showArtists(genre) {
  const query = genre == null ? '' : '?genre=' + encodeURIComponent(genre);
  browse('artists' + query, ({ artists }) => browseLevel(genre == null ? 'All artists' : genre, artists.map((a) => row({
    line: a.name || '(no artist)',
    onTap: () => { openLevel(() => showArtists(genre)); showArtist(a, genre); },
    queue: { artist: a.id },
  })), genre == null ? showBrowseStart : showGenres));
}

function showArtist(artist, genre) {
  const query = genre == null ? '' : '?genre=' + encodeURIComponent(genre);
  browse(`artist/${encodeURIComponent(artist.id)}${query}`, (answer) => browseLevel(answer.name || '(no artist)', [
    row({
      line: 'Albums',
      sub: answer.name,
      label: 'Albums by ' + (answer.name || '(no artist)'),
      onTap: () => openArtistPage({ id: answer.id, name: answer.name }),
    }),
    ...answer.tracks.map((t) => row({
      line: t.title,
      sub: t.album,
      data: { track: t.id, playlist: t.playlist },
      onTap: () => command('play', { playlist: t.playlist, track: t.id }),
    })),
  ], () => showArtists(genre)));
}

// ---- Login ---------------------------------------------------------------------------

function showLogin() {
  clearTimeout(pollTimer);
  stopListening();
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

// Ends this phone's session; the login form shows, as for a phone never logged in.
async function logOut() {
  try {
    await api('logout', {});
    showLogin();
  } catch (error) {
    report(error);
  }
}

// ---- Levels within a view: the phone's back button goes up one ---------------------------

// Each level opened below a view's start has its own history entry; shownAbove[view][i]
// shows the level above level i + 1 of that view. Every view keeps its own levels, so
// back from a level opened in another view returns to where it was opened.
const shownAbove = {};
const levelsOf = (view) => (shownAbove[view] ??= []);

function currentView() {
  const wanted = location.hash.slice(1);
  return VIEWS.includes(wanted) ? wanted : 'now';
}

// Views whose first level was opened from another view: going back from it leaves them.
const enteredElsewhere = new Set();

function openLevel(showAbove, view = currentView()) {
  const levels = levelsOf(view);
  if (!levels.length) enteredElsewhere.delete(view);
  levels.push(showAbove);
  history.pushState({ view, level: levels.length }, '', '#' + view);
}

function backToLevel(view, level) {
  const levels = levelsOf(view);
  if (level >= levels.length) return;
  const show = levels[level];
  levels.length = level;
  show();
}

// A level of another view, opened from this one: that view's levels start afresh, with
// its start above the level (shown by the caller).
function openInView(view, showStart) {
  levelsOf(view).length = 0;
  openLevel(showStart, view);
  enteredElsewhere.add(view);
  showView();
}

// The on-screen back buttons go back in history too, so that both stay in step.
function upOneLevel() {
  if (levelsOf(currentView()).length) history.back();
}

// ---- Views ---------------------------------------------------------------------------

const VIEWS = ['now', 'queue', 'playlists', 'albums', 'search', 'browse'];

function showView() {
  if (!$('login').hidden) return;
  const view = currentView();
  for (const name of VIEWS) $(name).hidden = name !== view;
  for (const link of document.querySelectorAll('#tabs a')) {
    if (link.dataset.view === view) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
  if (view === 'playlists' && !$('playlist-list').childElementCount) showPlaylists();
  if (view === 'queue') followQueue(true);
  if (view === 'albums' && state) startAlbums();
  if (view === 'search') $('search-input').focus();
}

function wire() {
  tap($('previous'), () => command('previous'));
  tap($('next'), () => command('next'));
  tap($('playpause'), () => command('playpause'));
  tap($('mute'), () => command('mute'));
  tap($('volume-up'), () => command('volume', { step: 'up' }));
  tap($('volume-down'), () => command('volume', { step: 'down' }));
  $('volume').addEventListener('input', () => { volumeHeldUntil = performance.now() + VOLUME_HOLD_MS; });
  $('volume').addEventListener('change', () => {
    volumeHeldUntil = performance.now() + VOLUME_HOLD_MS;
    // The answer is the player's own level, which the slider then shows: no later state
    // may come to correct it while nothing else changes.
    command('volume', { level: Number($('volume').value) }).then(() => {
      if (state && state.volume != null) $('volume').value = state.volume;
    });
  });
  tap($('shuffle'), () => command('shuffle', { on: !(state && state.shuffle) }));
  tap($('repeat'), () => command('repeat', { mode: REPEAT_NEXT[(state && state.repeat) || 'off'] }));

  tap($('queue-clear'), () => command('queue/clear'));
  $('queue-more').addEventListener('click', () => shownQueue && showQueue(shownQueue.count + QUEUE_PAGE));

  tap($('playlist-play'), () => openPlaylist && command('play', { playlist: openPlaylist.id }));
  $('playlist-more').addEventListener('click', () => openPlaylist && showPlaylist(openPlaylist.id, openPlaylist.page + 1));
  document.querySelector('[data-back="playlists-index"]').addEventListener('click', upOneLevel);

  $('search-input').addEventListener('input', searchSoon);
  $('search-form').addEventListener('submit', (event) => {
    event.preventDefault();
    clearTimeout(searchTimer);
    search($('search-input').value.trim(), 'all');
  });
  tap($('search-play'), () => shownSearch && command('playresults', { q: shownSearch.q, type: shownSearch.type }));
  $('search-more').addEventListener('click', () => shownSearch && search(shownSearch.q, shownSearch.type, shownSearch.page + 1));

  $('browse-genres').addEventListener('click', () => { openLevel(showBrowseStart); showGenres(); });
  $('browse-artists').addEventListener('click', () => { openLevel(showBrowseStart); showArtists(null); });
  $('browse-back').addEventListener('click', upOneLevel);
  // The tab of the view shown goes back to that view's start, as many levels as it is
  // below it, instead of a new entry for the same address; a view entered from another
  // shows its start in a new entry, as going back would leave it.
  for (const link of document.querySelectorAll('#tabs a')) {
    link.addEventListener('click', (event) => {
      const view = link.dataset.view;
      if (view !== currentView()) return;
      event.preventDefault();
      const below = levelsOf(view).length;
      if (!below) return;
      if (!enteredElsewhere.has(view)) {
        history.go(-below);
        return;
      }
      backToLevel(view, 0);
      history.pushState({ view, level: 0 }, '', '#' + view);
    });
  }
  window.addEventListener('popstate', (event) => {
    const { view = currentView(), level = 0 } = event.state || {};
    backToLevel(view, level);
  });

  $('login-form').addEventListener('submit', logIn);
  $('logout').addEventListener('click', logOut);
  window.addEventListener('hashchange', showView);
  // The phone woke up or the tab came back: be right at once, then every second.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') {
      poll();
    } else {
      clearTimeout(pollTimer);
      stopListening();
    }
  });
  // Back on the network: at once, not at the next poll or the browser's own retry.
  window.addEventListener('online', () => {
    stopListening();
    poll();
  });
  wireSeeking();
  wireAlbums();
  wireLongPress();
  wireQueueDrag();
}

// Where the origin is secure (HTTPS, or this machine's own localhost), a service worker
// keeps the app's files, so the installed app opens even while Quaverly is away.
if ('serviceWorker' in navigator && window.isSecureContext) {
  navigator.serviceWorker.register('sw.js', {scope: './'}).catch(() => {});
}

wire();
installMediaSession();
showView();
poll();
setInterval(tick, PROGRESS_MS);
