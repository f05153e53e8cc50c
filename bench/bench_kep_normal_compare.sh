#!/bin/bash
# Normal distance of a cloud to a TIN (bench_kep_normal: 10 million points, 2 million triangles,
# all cores) against CloudCompare's cloud-to-mesh distance on the same cloud and mesh, in one
# run. CloudCompare comes from Debian's package "cloudcompare"; without it only the library's
# figures are printed.
#   bash bench/bench_kep_normal_compare.sh [points] [grid cells per side]
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
bash "$KOVA_TOP/scripts/build.sh" --target bench_kep_normal >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$KOVA_BUILD/out/bin"
out=$(wine ./bench_kep_normal.exe "${1:-10000000}" "${2:-1000}" "$(winepath -w "$work")" 2>/dev/null)
echo "$out" | grep -v '^KEP_SECONDS'
kep=$(echo "$out" | sed -n 's/^KEP_SECONDS //p')
if ! command -v CloudCompare >/dev/null; then
  echo "CloudCompare is not installed (apt-get install cloudcompare): no comparison"
  exit 0
fi
log=$(cd "$work" && QT_QPA_PLATFORM=offscreen CloudCompare -SILENT -NO_TIMESTAMP -AUTO_SAVE OFF \
        -O cloud.ply -O mesh.ply -C2M_DIST 2>&1)
approx=$(echo "$log" | sed -n 's/.*\[computeApproxDistances\] Time: \([0-9.]*\) s.*/\1/p' | head -1)
exact=$(echo "$log" | sed -n 's/.*\[ComputeDistances\] Time: \([0-9.]*\) s.*/\1/p' | head -1)
echo "CloudCompare -C2M_DIST: approximate pass ${approx:-?} s, distances ${exact:-?} s"
awk -v k="$kep" -v a="${approx:-0}" -v e="${exact:-0}" 'BEGIN {
  if (k <= 0 || e <= 0) { print "no ratio"; exit }
  printf "ratio CloudCompare / library: %.2f (distances only), %.2f (with its approximate pass)\n", e / k, (a + e) / k
}'
