#!/bin/bash
# Builds and runs the benchmarks under Wine.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$KOVA_TOP/scripts/build.sh" --target bench
cd "$KOVA_BUILD/out/bin"
for b in bench_*.exe; do [ -e "$b" ] && wine "./$b"; done
