// The demo library's tracks and playlists, read from its export, so that the tests know
// what each page ought to show without asking the program under test.
import { readFileSync } from 'node:fs';
import { demoLibraryPath } from './paths.mjs';

const decodeXml = (text) =>
  text
    .replace(/&#(\d+);/g, (_, code) => String.fromCodePoint(Number(code)))
    .replace(/&#x([0-9a-f]+);/gi, (_, code) => String.fromCodePoint(parseInt(code, 16)))
    .replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'")
    .replace(/&amp;/g, '&');

// The "<key>K</key><type>V</type>" pairs of one flat dictionary body.
function fieldsOf(dictBody) {
  const fields = {};
  for (const [, key, , value] of dictBody.matchAll(/<key>([^<]*)<\/key>\s*<(string|integer)>([^<]*)<\/\2>/g)) {
    fields[decodeXml(key)] = decodeXml(value);
  }
  return fields;
}

function readLibrary() {
  const xml = readFileSync(demoLibraryPath, 'utf8');
  const tracksPart = xml.slice(xml.indexOf('<key>Tracks</key>'), xml.indexOf('<key>Playlists</key>'));
  const tracks = new Map();
  for (const [, body] of tracksPart.matchAll(/<key>\d+<\/key>\s*<dict>([\s\S]*?)<\/dict>/g)) {
    const fields = fieldsOf(body);
    tracks.set(fields['Track ID'], {
      id: fields['Track ID'],
      name: fields.Name ?? '',
      artist: fields.Artist ?? '',
      album: fields.Album ?? '',
      genre: fields.Genre ?? '',
      albumArtist: fields['Album Artist'] ?? fields.Artist ?? '',
      trackNumber: fields['Track Number'] ? Number(fields['Track Number']) : null,
      discNumber: fields['Disc Number'] ? Number(fields['Disc Number']) : null,
    });
  }
  const playlistsPart = xml.slice(xml.indexOf('<key>Playlists</key>'));
  const playlists = [];
  for (const [, head, items] of playlistsPart.matchAll(
    /<dict>\s*((?:<key>(?!Playlist Items)[^<]*<\/key>\s*<[^>]+>[^<]*(?:<\/[^>]+>)?\s*)*)(?:<key>Playlist Items<\/key>\s*<array>([\s\S]*?)<\/array>)?\s*<\/dict>/g,
  )) {
    const fields = fieldsOf(head);
    if (!fields['Playlist ID']) continue;
    const trackIds = [...(items ?? '').matchAll(/<integer>(\d+)<\/integer>/g)].map((m) => m[1]);
    playlists.push({ id: fields['Playlist ID'], name: fields.Name, trackIds });
  }
  return { tracks, playlists };
}

export const library = readLibrary();

export const track = (id) => {
  const found = library.tracks.get(String(id));
  if (!found) throw new Error(`no track ${id} in the demo library`);
  return found;
};

export const playlistNamed = (name) => {
  const found = library.playlists.find((p) => p.name === name);
  if (!found) throw new Error(`no playlist "${name}" in the demo library`);
  return found;
};

// How a track is listed on the result and playlist pages.
export const listing = (t) => `${t.artist} - ${t.name}`;

// Searching ignores letter case and accents.
export const searchFold = (text) => text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

export const tracksWhere = (predicate) => [...library.tracks.values()].filter(predicate);
