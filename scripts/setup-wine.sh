#!/bin/bash
# Creates the project's own Wine prefix (cached in the build tree) and starts a persistent,
# warmed-up wineserver for it. A prefix left by another Wine version, by an older set-up or
# half made is made again; a server left by an earlier run is ended first.
set -euo pipefail
source "$(dirname "$0")/common.sh"
kova_require_locale
command -v wine >/dev/null || { echo "wine is not installed: run 'bash scripts/setup-packages.sh' as root" >&2; exit 1; }
mark=$WINEPREFIX/.kova-prefix-v1
version=$(wine --version 2>/dev/null || true)
# The mark holds the Wine version that made the prefix and when: the copies of the prefix
# (scripts/own-display.sh) compare it with their own.
if [ ! -f "$mark" ] || [ "$(head -n1 "$mark")" != "$version" ] || [ ! -s "$WINEPREFIX/system.reg" ]; then
  if [ -e "$WINEPREFIX" ]; then echo "making the Wine prefix again ($WINEPREFIX was made by ${version:+another Wine or }an older set-up)"; fi
  kova_stop_wineserver
  rm -rf "$WINEPREFIX" || { echo "cannot remove the old Wine prefix $WINEPREFIX: remove it by hand" >&2; exit 1; }
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -k >/dev/null 2>&1 || true
  [ -s "$WINEPREFIX/system.reg" ] || { echo "wineboot could not create the Wine prefix $WINEPREFIX (run 'wineboot -i' there to see why)" >&2; exit 1; }
  # Debian's wine does not find its own fonts (caption buttons, MS Shell Dlg).
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  wineserver -p >/dev/null 2>&1
  wine wineboot >/dev/null 2>&1 || true
  K='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
  # A crash ends the process with a non-zero code instead of opening winedbg.
  wine reg add "$K\AeDebug" /v Debugger /t REG_SZ /d false /f >/dev/null 2>&1
  for pair in "ＭＳ ゴシック=IPAGothic" "ＭＳ Ｐゴシック=IPAPGothic" "ＭＳ 明朝=IPAMincho" "ＭＳ Ｐ明朝=IPAPMincho" \
              "MS Gothic=IPAGothic" "MS PGothic=IPAPGothic" "MS UI Gothic=IPAPGothic" "MS Mincho=IPAMincho"; do
    wine reg add "$K\FontSubstitutes" /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}" /f >/dev/null 2>&1
  done
  # The registry as set up, on disk, before the mark says the prefix is ready.
  kova_stop_wineserver
  printf '%s\n%s\n' "$version" "$(date +%s.%N)" > "$mark"
fi
# A server of this prefix that does not answer (left by an earlier run, or by another Wine) is
# ended; a running one that answers is kept (tests may be using it).
if [ -n "$(kova_wineserver_pids)" ] && ! timeout 20 wine cmd /c exit >/dev/null 2>&1; then
  echo "ending a Wine server of $WINEPREFIX that does not answer"
  kova_stop_wineserver
fi
if [ -z "$(kova_wineserver_pids)" ]; then
  wineserver -p >/dev/null 2>&1
  wine wineboot >/dev/null 2>&1 || true
fi
