// Debian's nginx as a reverse proxy in front of a Quaverly: on a free loopback port, with
// a private configuration, pid file, logs and temporary folders in a temporary folder, in
// the foreground as one process that is stopped by its process id.
import { spawn } from 'node:child_process';
import { mkdtemp, writeFile, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { createConnection } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { freeLoopbackPort, endProcess } from './quaverly.mjs';

export const NGINX = process.env.QUAVERLY_NGINX || '/usr/sbin/nginx';
const START_TIMEOUT_MS = 20_000;

// Why the proxy tests cannot run here, or undefined when they can.
export const nginxMissing = () =>
  existsSync(NGINX) ? undefined : `${NGINX} is missing (Debian package nginx; tools/prerequisites.sh --tests)`;

const accepts = (port) => new Promise((resolve) => {
  const socket = createConnection({ host: '127.0.0.1', port });
  socket.once('connect', () => { socket.destroy(); resolve(true); });
  socket.once('error', () => resolve(false));
});

// What a proxy in front of Quaverly is told to pass on: who asked, over what, for which
// host, and the sub-path it serves Quaverly under.
const forwardedHeaders = (prefix) => `
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host $http_host;
      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
      proxy_set_header X-Forwarded-Proto $scheme;
      proxy_set_header X-Forwarded-Host $http_host;
      proxy_set_header X-Forwarded-Prefix ${prefix};`;

// The proxy serves Quaverly (on 127.0.0.1:upstreamPort) under prefix ("/music"), and
// reaches it from proxyAddress, the address Quaverly is to trust.
function configuration({ folder, port, upstreamPort, prefix, proxyAddress }) {
  const upstream = `http://127.0.0.1:${upstreamPort}`;
  return `daemon off;
master_process off;
pid ${folder}/nginx.pid;
error_log ${folder}/error.log info;
events { worker_connections 128; }
http {
  access_log ${folder}/access.log;
  client_body_temp_path ${folder}/client_body;
  proxy_temp_path ${folder}/proxy;
  fastcgi_temp_path ${folder}/fastcgi;
  uwsgi_temp_path ${folder}/uwsgi;
  scgi_temp_path ${folder}/scgi;
  server {
    listen 127.0.0.1:${port};
    proxy_bind ${proxyAddress};
    # The live state: each event passed on as it comes, the stream kept open.
    location ${prefix}/api/v1/events {
      proxy_pass ${upstream}/api/v1/events;
      proxy_buffering off;
      proxy_read_timeout 1h;${forwardedHeaders(prefix)}
    }
    location ${prefix}/ {
      proxy_pass ${upstream}/;${forwardedHeaders(prefix)}
    }
  }
}
`;
}

export async function startNginx({ upstreamPort, prefix = '/music', proxyAddress = '127.0.0.5' }) {
  const folder = await mkdtemp(path.join(tmpdir(), 'quaverly-nginx-'));
  const port = await freeLoopbackPort();
  const config = path.join(folder, 'nginx.conf');
  await writeFile(config, configuration({ folder, port, upstreamPort, prefix, proxyAddress }));
  let output = '';
  const child = spawn(NGINX, ['-p', folder, '-c', config, '-e', path.join(folder, 'error.log')],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.on('data', (chunk) => { output += chunk; });
  const exited = new Promise((resolve) => child.once('exit', resolve));

  const proxy = {
    url: `http://127.0.0.1:${port}${prefix}`,
    port,
    async stop() {
      await endProcess(child, exited);
      await rm(folder, { recursive: true, force: true });
    },
  };
  const deadline = Date.now() + START_TIMEOUT_MS;
  while (!(await accepts(port))) {
    if (child.exitCode !== null || child.signalCode !== null || Date.now() > deadline) {
      await proxy.stop();
      throw new Error(`nginx did not start listening on ${port}:\n${output}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return proxy;
}
