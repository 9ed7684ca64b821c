// A real MPD for the browser tests: on a free loopback port, with its configuration,
// database and state in a temporary folder, over a small library of generated, tagged
// songs (albums whose files sort otherwise than their track numbers, one song with an
// embedded picture). Started and stopped by its process id.
import { spawn, execFile } from 'node:child_process';
import { mkdtemp, mkdir, writeFile, rm, readFile } from 'node:fs/promises';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { freeLoopbackPort, endProcess } from './quaverly.mjs';

const run = promisify(execFile);
const TOOLS = ['mpd', 'sox', 'flac', 'metaflac', 'ffmpeg'];

// The songs, by album; file names sort against the track numbers on purpose.
export const MPD_ALBUMS = [
  {
    name: 'Quatre Saisons', artist: 'Ensemble Ébène', genre: 'Classique', folder: 'Ensemble Ébène/Quatre Saisons',
    tracks: [
      { file: 'd.flac', title: 'Printemps', number: 1, seconds: 61, picture: true },
      { file: 'c.flac', title: 'Été', number: 2, seconds: 62 },
      { file: 'b.flac', title: 'Automne', number: 3, seconds: 63 },
      { file: 'a.flac', title: 'Hiver', number: 4, seconds: 64 },
    ],
  },
  {
    name: '夏', artist: '坂本 龍', genre: 'J-Pop', folder: '坂本 龍/夏',
    tracks: [
      { file: '2.flac', title: '夏の歌', number: 1, seconds: 65 },
      { file: '1.flac', title: '夜の歌', number: 2, seconds: 66 },
    ],
  },
];

export const uriOf = (album, track) => `${album.folder}/${track.file}`;

// Why the tests cannot run here, or null when every tool is installed.
export async function missingTools() {
  for (const tool of TOOLS) {
    try {
      await run('sh', ['-c', `command -v ${tool}`]);
    } catch {
      return `${tool} is not installed (tools/prerequisites.sh)`;
    }
  }
  return null;
}

async function makeMusic(music, pictureFile) {
  await run('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'color=c=0x3060c0:s=32x32', '-frames:v', '1', pictureFile]);
  for (const album of MPD_ALBUMS) {
    await mkdir(path.join(music, album.folder), { recursive: true });
    for (const t of album.tracks) {
      const wav = path.join(music, 'tone.wav');
      // A quiet low-rate tone keeps the files small; the length is what MPD reports.
      await run('sox', ['-n', '-r', '8000', '-c', '1', '-b', '16', wav, 'synth', String(t.seconds), 'sine', '440', 'vol', '0.1']);
      const file = path.join(music, album.folder, t.file);
      const tags = { ARTIST: album.artist, ALBUMARTIST: album.artist, TITLE: t.title, ALBUM: album.name, GENRE: album.genre,
        DATE: '2001', TRACKNUMBER: String(t.number), DISCNUMBER: '1' };
      await run('flac', ['-s', '-f', '-o', file, ...Object.entries(tags).flatMap(([k, v]) => ['-T', `${k}=${v}`]), wav]);
      if (t.picture) await run('metaflac', [`--import-picture-from=${pictureFile}`, file]);
      await rm(wav);
    }
  }
}

// One MPD protocol exchange: the lines of the answer to a command, before its "OK".
export function mpdCommand(port, command) {
  return new Promise((resolve, reject) => {
    const socket = createConnection({ host: '127.0.0.1', port });
    let text = '';
    let sent = false;
    socket.setEncoding('utf8');
    socket.on('error', reject);
    socket.on('data', (chunk) => {
      text += chunk;
      if (!sent && text.startsWith('OK MPD') && text.includes('\n')) {
        sent = true;
        text = '';
        socket.write(command + '\n');
      } else if (sent && (text.endsWith('OK\n') || /^ACK .*\n$/m.test(text))) {
        socket.end();
        if (text.startsWith('ACK')) reject(new Error(`MPD refused ${command}: ${text.trim()}`));
        else resolve(text.slice(0, -3).split('\n').filter(Boolean));
      }
    });
  });
}

// "key: value" lines as records, a new one at each key that begins a record.
function records(lines, first) {
  const out = [];
  for (const line of lines) {
    const at = line.indexOf(': ');
    const [key, value] = [line.slice(0, at), line.slice(at + 2)];
    if (key === first) out.push({});
    if (out.length) out[out.length - 1][key] = value;
  }
  return out;
}

export async function startMpd() {
  const root = await mkdtemp(path.join(tmpdir(), 'quaverly-mpd-'));
  const music = path.join(root, 'music');
  await mkdir(path.join(root, 'playlists'), { recursive: true });
  const pictureFile = path.join(root, 'picture.jpg');
  await makeMusic(music, pictureFile);
  const port = await freeLoopbackPort();
  await writeFile(path.join(root, 'mpd.conf'), [
    `music_directory "${music}"`, `playlist_directory "${root}/playlists"`, `db_file "${root}/database"`,
    `state_file "${root}/state"`, `log_file "${root}/log"`, 'bind_to_address "127.0.0.1"', `port "${port}"`,
    'auto_update "no"', 'zeroconf_enabled "no"', 'audio_output {', '\ttype "null"', '\tname "null"', '\tmixer_type "software"', '}', '',
  ].join('\n'));
  const child = spawn('mpd', ['--no-daemon', path.join(root, 'mpd.conf')], { stdio: 'ignore' });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const mpd = {
    port,
    picture: () => readFile(pictureFile),
    async status() {
      return Object.fromEntries((await mpdCommand(port, 'status')).map((l) => [l.slice(0, l.indexOf(': ')), l.slice(l.indexOf(': ') + 2)]));
    },
    // The queue's URIs in order.
    async queue() {
      return records(await mpdCommand(port, 'playlistinfo'), 'file').map((r) => r.file);
    },
    async currentSong() {
      return records(await mpdCommand(port, 'currentsong'), 'file')[0]?.file ?? null;
    },
    async stop() {
      await endProcess(child, exited, 10_000);
      await rm(root, { recursive: true, force: true });
    },
  };
  // Up once it answers with every song scanned.
  const songs = MPD_ALBUMS.reduce((n, a) => n + a.tracks.length, 0);
  const deadline = Date.now() + 30_000;
  let last = 'MPD did not answer';
  for (;;) {
    try {
      if (child.exitCode !== null) throw new Error('MPD ended');
      const stats = await mpdCommand(port, 'stats');
      if (stats.includes(`songs: ${songs}`) && !(await mpdCommand(port, 'status')).some((l) => l.startsWith('updating_db'))) break;
      last = `MPD holds ${stats.find((l) => l.startsWith('songs')) ?? 'no songs'}, not ${songs}`;
    } catch (error) {
      last = error.message;
    }
    if (Date.now() > deadline || child.exitCode !== null) {
      await mpd.stop();
      throw new Error(`MPD was not ready: ${last}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return mpd;
}
