#!/bin/bash
# Installs, builds and runs every test under Wine (GUI tests on an Xvfb display of their own; the
# programs of journeys each on a display, a Wine prefix and a wineserver of their own, through
# scripts/own-display.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$KOVA_TOP/scripts/xvfb.sh"
bash "$KOVA_TOP/scripts/build.sh"
kova_start_xvfb
# A Wine desktop process left from an earlier display would keep windows from opening on this
# one: restart the server for the new display.
kova_stop_wineserver
bash "$KOVA_TOP/scripts/setup-wine.sh"
stop_all() {
  kova_stop_wineserver >/dev/null 2>&1 || true
  # The servers of the journeys' prefixes, should a program of them have been killed.
  for p in "$KOVA_BUILD"/prefixes/*/; do
    [ -d "$p" ] && WINEPREFIX=${p%/} kova_stop_wineserver >/dev/null 2>&1 || true
  done
  kova_stop_xvfb
}
trap stop_all EXIT
rc=0
( cd "$KOVA_BUILD/out" && ctest --output-on-failure -j"${KOVA_TEST_JOBS:-6}" --timeout 300 "$@" ) || rc=$?
exit $rc
