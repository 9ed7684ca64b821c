// Where the built program and the demo library are. The build folder comes from the
// environment (CTest passes it), so the tests run against any build.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

function requiredBuildDir() {
  const dir = process.env.QUAVERLY_BUILD_DIR;
  if (!dir) throw new Error('QUAVERLY_BUILD_DIR must name the build folder that holds quaverly');
  if (!existsSync(path.join(dir, 'quaverly'))) throw new Error(`no quaverly in ${dir}`);
  return path.resolve(dir);
}

export const buildDir = requiredBuildDir();
export const demoLibraryPath = path.join(repoRoot, 'resources', 'demo', 'iTunes Music Library.xml');
export const screenshotDir = path.join(buildDir, 'browser-screenshots');
