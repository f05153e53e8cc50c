#!/bin/bash
# Builds the static mingw libtiff from Debian's source package into build/sysroot (cached).
set -euo pipefail
source "$(dirname "$0")/common.sh"
if [ -f "$KOVA_SYSROOT/lib/libtiff.a" ] && [ -f "$KOVA_SYSROOT/include/tiffio.h" ]; then exit 0; fi
src=$KOVA_BUILD/deps-src
rm -rf "$src" && mkdir -p "$src"
# Newest source version first; a version that the mirror no longer serves is skipped.
got=""
for v in $(apt-cache showsrc tiff | awk '/^Version:/{print $2}' | sort -rV); do
  rm -f "$src"/tiff_*
  if ( cd "$src" && apt-get source --download-only -qq "tiff=$v" >/dev/null 2>&1 ); then got=$v; break; fi
done
[ -n "$got" ] || { echo "cannot download the tiff source package" >&2; exit 1; }
( cd "$src" && dpkg-source -x tiff_*.dsc tiff-src >/dev/null 2>&1 )
cmake -S "$src/tiff-src" -B "$KOVA_BUILD/deps-tiff" -DCMAKE_TOOLCHAIN_FILE="$KOVA_TOP/cmake/mingw64.cmake" \
  -DKOVA_SYSROOT="$KOVA_SYSROOT" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$KOVA_SYSROOT" \
  -DBUILD_SHARED_LIBS=OFF -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Djpeg=OFF -Dold-jpeg=OFF \
  -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dwebp=OFF -Dzstd=OFF -Dlibdeflate=OFF -Dcxx=OFF -Dzlib=ON >/dev/null
cmake --build "$KOVA_BUILD/deps-tiff" -j"$JOBS" >/dev/null
cmake --install "$KOVA_BUILD/deps-tiff" >/dev/null
echo "libtiff built into $KOVA_SYSROOT"
