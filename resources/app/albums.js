// Quaverly's phone app, the Albums view: a grid of covers paged in as the list scrolls,
// an album with its tracks in disc and track order, and an artist with their albums.
// Loaded before app.js, whose helpers it calls once the page runs.
'use strict';

const GRID_GAP_PX = 12;
const GRID_MIN_PX = 152; // .grid's smallest column, 9.5rem

// The cover's size in device pixels for a column of the grid: the server rounds it up to
// the thumbnail it keeps.
function gridCoverSize(list) {
  const width = list.clientWidth || window.innerWidth;
  const columns = Math.max(1, Math.floor((width + GRID_GAP_PX) / (GRID_MIN_PX + GRID_GAP_PX)));
  const column = (width - GRID_GAP_PX * (columns - 1)) / columns;
  return Math.min(1024, Math.ceil(column * (window.devicePixelRatio || 1)));
}

const TILES_PER_FRAME = 12;
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));

const albumName = (album) => album.name || '(no album)';

function albumTile(album, size, onOpen) {
  const open = el('button', { type: 'button', 'aria-label': `${albumName(album)}, ${album.artist || '(no artist)'}`, onclick: onOpen },
    el('img', { src: `${album.art}?size=${size}`, alt: '', loading: 'lazy', decoding: 'async', width: '256', height: '256' }),
    el('span', { class: 'line' }, albumName(album)),
    el('span', { class: 'sub' }, album.artist || '\u00a0'));
  const item = el('li', { dataset: { album: album.id } }, open);
  if (offers('queueadd')) item.append(el('div', { class: 'edits' }, ...queueButtons({ album: album.id }, albumName(album), item)));
  return item;
}

// One grid of albums read a page at a time: the next page comes when the end of the grid
// nears the bottom of the screen.
class AlbumPages {
  constructor(list, end, onOpen) {
    Object.assign(this, { list, end, onOpen, path: null, page: 0, pages: 0, loading: false, asked: 0 });
    new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) this.more();
    }, { rootMargin: '0px 0px 800px 0px' }).observe(end);
  }

  start(path) {
    this.path = path;
    this.page = 0;
    this.pages = 1;
    this.loading = false;
    ++this.asked;
    this.list.replaceChildren();
    return this.more();
  }

  // The end still within reach of the screen after a page: the observer tells only of
  // changes, so the next page is asked for here.
  nearEnd() {
    const box = this.end.getBoundingClientRect();
    return this.end.getClientRects().length > 0 && box.top < window.innerHeight + 800;
  }

  async more() {
    if (this.loading || !this.path || this.page >= this.pages || !this.nearEnd()) return;
    const asked = this.asked;
    this.loading = true;
    try {
      const answer = await api(`${this.path}&page=${this.page + 1}`);
      if (asked !== this.asked) return;
      this.page = answer.page;
      this.pages = answer.pages;
      const size = gridCoverSize(this.list);
      if (this.onAnswer) this.onAnswer(answer);
      // A few tiles a frame: a whole page at once held the page for over 50 ms, and a
      // scroll meanwhile stood still.
      const grid = el('ul', { class: 'grid' });
      this.list.append(grid);
      for (let from = 0; from < answer.albums.length; from += TILES_PER_FRAME) {
        if (from > 0) await nextFrame();
        if (asked !== this.asked) return;
        grid.append(...answer.albums.slice(from, from + TILES_PER_FRAME).map((a) => albumTile(a, size, () => this.onOpen(a))));
      }
    } catch (error) {
      // Asked again when the end comes into reach anew (a scroll), not at once.
      report(error);
      return;
    } finally {
      if (asked === this.asked) this.loading = false;
    }
    if (asked === this.asked) this.more();
  }
}

let allAlbums = null;    // AlbumPages of the index
let artistAlbums = null; // AlbumPages of the artist page
let albumsOrder = 'artist';
let albumsAsked = 0;     // an answer to an older tap than the newest is not shown
let openAlbum = null;    // the album page's album
let openArtist = null;   // {id, name} of the artist page
let indexScroll = 0;

function albumsPanel(shown) {
  for (const id of ['albums-index', 'album-detail', 'artist-detail']) $(id).hidden = id !== shown;
}

function albumsQuery() {
  const genre = $('albums-genre').value;
  return `albums?sort=${albumsOrder}` + (genre ? '&genre=' + encodeURIComponent(genre) : '');
}

function startAlbums() {
  if (!allAlbums) {
    allAlbums = new AlbumPages($('album-grid'), $('albums-end'), (a) => openAlbumFrom(showAlbumsIndex, a.id));
    allAlbums.onAnswer = (answer) => {
      $('albums-summary').textContent = answer.total === 0 ? 'No albums.' : `${answer.total} album${answer.total === 1 ? '' : 's'}`;
    };
    artistAlbums = new AlbumPages($('artist-albums'), $('artist-end'), (a) => openAlbumFrom(() => showArtistPage(openArtist), a.id));
    api('browse/genres').then(({ genres }) => {
      $('albums-genre').append(...genres.filter(Boolean).map((g) => el('option', { value: g }, g)));
    }, report);
  }
  if (!allAlbums.path) allAlbums.start(albumsQuery());
}

function showAlbumsIndex() {
  ++albumsAsked;
  albumsPanel('albums-index');
  window.scrollTo(0, indexScroll);
  allAlbums.more();
}

function setAlbumsOrder(order) {
  albumsOrder = order;
  $('albums-by-artist').setAttribute('aria-pressed', String(order === 'artist'));
  $('albums-by-name').setAttribute('aria-pressed', String(order === 'name'));
  return allAlbums.start(albumsQuery());
}

// A level down from the one that showAbove shows again.
function openAlbumFrom(showAbove, id) {
  if (!$('albums-index').hidden) indexScroll = window.scrollY;
  openLevel(showAbove);
  return showAlbum(id);
}

// Disc and track as "2-5" when the album has several discs, else the track's number.
function trackNumber(track, discs) {
  if (track.number == null) return '';
  return discs > 1 && track.disc != null ? `${track.disc}-${track.number}` : String(track.number);
}

async function showAlbum(id) {
  const asked = ++albumsAsked;
  try {
    const album = await api('album/' + encodeURIComponent(id));
    if (asked !== albumsAsked) return;
    openAlbum = album;
    $('album-name').textContent = albumName(album);
    const cover = $('album-cover');
    cover.src = `${album.art}?size=${Math.min(1024, Math.ceil(144 * (window.devicePixelRatio || 1)))}`;
    cover.alt = 'Cover of ' + albumName(album);
    const artist = $('album-artist');
    artist.textContent = album.artist || '(no artist)';
    artist.disabled = album.artistId == null;
    artist.setAttribute('aria-label', 'Albums by ' + (album.artist || '(no artist)'));
    $('album-about').textContent = joined(album.year, album.genre, `${album.trackCount} track${album.trackCount === 1 ? '' : 's'}`);
    for (const button of ['album-play', 'album-next', 'album-add']) $(button).setAttribute('aria-label', `${$(button).textContent}: ${albumName(album)}`);
    for (const button of ['album-next', 'album-add']) $(button).hidden = !offers('queueadd');
    const discs = new Set(album.tracks.map((t) => t.disc)).size;
    $('album-tracks').replaceChildren(...album.tracks.map((t, position) => row({
      line: t.title,
      sub: t.artist !== album.artist ? t.artist : '',
      no: trackNumber(t, discs),
      data: { track: t.id, playlist: t.playlist },
      onTap: () => command('play', { album: album.id, position }),
    })));
    albumsPanel('album-detail');
    window.scrollTo(0, 0);
    markPlaying();
  } catch (error) {
    report(error);
  }
}

function showArtistPage(artist) {
  ++albumsAsked;
  openArtist = artist;
  const name = artist.name || '(no artist)';
  $('artist-name').textContent = name;
  $('artist-next').setAttribute('aria-label', 'Play next: ' + name);
  $('artist-add').setAttribute('aria-label', 'Add to queue: ' + name);
  for (const button of ['artist-next', 'artist-add']) $(button).hidden = !offers('queueadd');
  albumsPanel('artist-detail');
  window.scrollTo(0, 0);
  return artistAlbums.start(`albums?artist=${encodeURIComponent(artist.id)}&sort=name`);
}

// The artist page from another view (Browse, Search): the Albums view shows it a level
// below its grid.
function openArtistPage(artist) {
  openInView('albums', showAlbumsIndex);
  startAlbums();
  return showArtistPage(artist);
}

function openAlbumPage(id) {
  openInView('albums', showAlbumsIndex);
  startAlbums();
  return showAlbum(id);
}

function wireAlbums() {
  tap($('albums-by-artist'), () => setAlbumsOrder('artist'));
  tap($('albums-by-name'), () => setAlbumsOrder('name'));
  $('albums-genre').addEventListener('change', () => allAlbums.start(albumsQuery()));
  tap($('album-play'), () => openAlbum && command('play', { album: openAlbum.id }));
  tap($('album-next'), () => openAlbum && queueAdd('next', { album: openAlbum.id }, albumName(openAlbum)));
  tap($('album-add'), () => openAlbum && queueAdd('end', { album: openAlbum.id }, albumName(openAlbum)));
  tap($('album-artist'), () => {
    if (!openAlbum || openAlbum.artistId == null) return;
    const album = openAlbum.id;
    openLevel(() => showAlbum(album));
    return showArtistPage({ id: openAlbum.artistId, name: openAlbum.artist });
  });
  tap($('artist-next'), () => openArtist && queueAdd('next', { artist: openArtist.id }, openArtist.name));
  tap($('artist-add'), () => openArtist && queueAdd('end', { artist: openArtist.id }, openArtist.name));
  for (const back of document.querySelectorAll('#albums .back')) back.addEventListener('click', upOneLevel);
}
