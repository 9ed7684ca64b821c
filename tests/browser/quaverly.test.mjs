// Quaverly's pages driven in a real browser. One Chromium serves every suite.
import { after } from 'node:test';
import { closeBrowser } from './support/browser.mjs';
import './suites/control-bar.mjs';
import './suites/fancy-map.mjs';
import './suites/simple.mjs';
import './suites/playlists.mjs';
import './suites/search.mjs';
import './suites/browse.mjs';
import './suites/preferences.mjs';
import './suites/login.mjs';
import './suites/app.mjs';
import './suites/albums.mjs';
import './suites/albums-mpd.mjs';
import './suites/attacker.mjs';
import './suites/proxy.mjs';
import './suites/https.mjs';

after(closeBrowser);
