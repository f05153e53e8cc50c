#!/bin/bash
# Installs and builds everything, then starts the program under Wine on $DISPLAY
# (or on an Xvfb display of its own when there is no display).
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$KOVA_TOP/scripts/xvfb.sh"
bash "$KOVA_TOP/scripts/build.sh" --target kova_viewer
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "no display: starting Xvfb"; kova_start_xvfb; trap kova_stop_xvfb EXIT
fi
kova_stop_wineserver
cd "$KOVA_BUILD/out/bin"
# The program's own data folder beside it, so that a first start goes straight to the main window.
mkdir -p DATA
wine ./kova_viewer.exe "$@"
