#!/bin/bash
# Creates the project's own Wine prefix (cached in the build tree) and starts a persistent,
# warmed-up wineserver for it.
set -euo pipefail
source "$(dirname "$0")/common.sh"
mark=$WINEPREFIX/.kova-prefix-v1
if [ ! -f "$mark" ]; then
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"; mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -k >/dev/null 2>&1 || true
  # Debian's wine does not find its own fonts (caption buttons, MS Shell Dlg).
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  wineserver -p
  wine wineboot >/dev/null 2>&1 || true
  K='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
  # A crash ends the process with a non-zero code instead of opening winedbg.
  wine reg add "$K\AeDebug" /v Debugger /t REG_SZ /d false /f >/dev/null 2>&1
  for pair in "ＭＳ ゴシック=IPAGothic" "ＭＳ Ｐゴシック=IPAPGothic" "ＭＳ 明朝=IPAMincho" "ＭＳ Ｐ明朝=IPAPMincho" \
              "MS Gothic=IPAGothic" "MS PGothic=IPAPGothic" "MS UI Gothic=IPAPGothic" "MS Mincho=IPAMincho"; do
    wine reg add "$K\FontSubstitutes" /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}" /f >/dev/null 2>&1
  done
  touch "$mark"
else
  wineserver -p >/dev/null 2>&1 || true
  wine wineboot >/dev/null 2>&1 || true
fi
