#!/usr/bin/env bash
# Builds the Debian package quaverly_<version>_<arch>.deb in the clone's top folder, from
# the build in build/ (built first when needed): CPack installs it under /usr in a staging
# folder, strips the programs and computes the package's dependencies from them with
# dpkg-shlibdeps. Prints the package's path.
#   tools/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/prerequisites.sh
tools/build.sh
rm -rf build/package
cpack --config build/CPackConfig.cmake -B build/package >build/package.log 2>&1 ||
  { cat build/package.log >&2; exit 1; }
debs=(build/package/quaverly_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "CPack made no package" >&2; exit 1; }
cp "${debs[0]}" .
echo "$PWD/$(basename "${debs[0]}")"
