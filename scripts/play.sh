#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game: a race in its window, or the
# same race headless (with a note on stderr) on a machine without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh release
exec ./build/velrun "$@"
