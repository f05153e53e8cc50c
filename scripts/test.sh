#!/bin/bash
# Installs, builds and runs every test under Wine (GUI tests on an Xvfb display of their own).
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$KOVA_TOP/scripts/xvfb.sh"
bash "$KOVA_TOP/scripts/build.sh"
kova_start_xvfb
# A Wine desktop process left from an earlier display would keep windows from opening on this
# one: restart the server for the new display.
wineserver -k >/dev/null 2>&1 || true
bash "$KOVA_TOP/scripts/setup-wine.sh"
trap 'wineserver -k >/dev/null 2>&1 || true; kova_stop_xvfb' EXIT
rc=0
( cd "$KOVA_BUILD/out" && ctest --output-on-failure -j"${KOVA_TEST_JOBS:-6}" --timeout 300 "$@" ) || rc=$?
exit $rc
