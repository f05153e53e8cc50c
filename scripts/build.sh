#!/bin/bash
# Full set-up on a fresh Debian 12 machine, then the cross-build (every step is idempotent).
set -euo pipefail
source "$(dirname "$0")/common.sh"
if [ "$(id -u)" = 0 ]; then bash "$KOVA_TOP/scripts/setup-packages.sh"; else bash "$KOVA_TOP/scripts/setup-packages.sh" --check; fi
kova_require_locale
bash "$KOVA_TOP/scripts/setup-deps.sh"
bash "$KOVA_TOP/scripts/setup-wine.sh"
bash "$KOVA_TOP/scripts/setup-odbc.sh"
cmake -S "$KOVA_TOP" -B "$KOVA_BUILD/out" -DCMAKE_TOOLCHAIN_FILE="$KOVA_TOP/cmake/mingw64.cmake" \
  -DKOVA_SYSROOT="$KOVA_SYSROOT" -DCMAKE_BUILD_TYPE=${KOVA_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$KOVA_BUILD/out" -j"$JOBS" "$@"
