#!/bin/bash
# Runs one test program under Wine on an Xvfb display, a Wine prefix and a wineserver of its own
# (the programs of journeys: several run side by side, and each reads the pixels of a screen no
# other program's window covers). Usage: own-display.sh NAME PROGRAM.exe [ARGUMENTS...]
# The prefix build/prefixes/NAME is a copy of the project's prefix, made again whenever that one
# is made again; its system DLL folders are hard links, everything a run may write is its own.
# Each run starts from the registry of the copy as made and with an empty temporary folder.
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$KOVA_TOP/scripts/xvfb.sh"
name=$1; shift
template=$WINEPREFIX
[ -f "$template/.kova-prefix-v1" ] || { echo "no Wine prefix in $template: run 'bash scripts/setup-wine.sh' first" >&2; exit 1; }
export WINEPREFIX=$KOVA_BUILD/prefixes/$name
kova_stop_wineserver || exit 1
if ! cmp -s "$template/.kova-prefix-v1" "$WINEPREFIX/.kova-copy-of"; then
  rm -rf "$WINEPREFIX" || { echo "cannot remove the old prefix copy $WINEPREFIX: remove it by hand" >&2; exit 1; }
  mkdir -p "$WINEPREFIX"
  big=(drive_c/windows/system32 drive_c/windows/winsxs)
  # Programs of other tests may be writing into the project's prefix meanwhile: its temporary
  # folders are left out (each copy starts with empty ones), and a file that changed while it was
  # read (tar's status 1) is no failure; only the unpacking side's failure is.
  tar -C "$template" --exclude=./wineserver "${big[@]/#/--exclude=./}" --exclude='./drive_c/users/*/Temp/*' \
    --warning=no-file-changed --warning=no-file-removed --ignore-failed-read -cf - . \
    | tar -C "$WINEPREFIX" -xpf -
  status=("${PIPESTATUS[@]}")
  if [ "${status[0]}" -gt 1 ] || [ "${status[1]}" -ne 0 ]; then
    echo "cannot copy the Wine prefix to $WINEPREFIX (disk full?)" >&2; exit 1
  fi
  for d in "${big[@]}"; do
    cp -a --link "$template/$d" "$WINEPREFIX/$d" 2>/dev/null || cp -a "$template/$d" "$WINEPREFIX/$d" \
      || { echo "cannot copy the Wine prefix to $WINEPREFIX (disk full?)" >&2; exit 1; }
  done
  # Folders of system32 that a program may write into are copies, not links.
  for d in spool drivers/etc; do
    if [ -d "$template/drive_c/windows/system32/$d" ]; then
      rm -rf "$WINEPREFIX/drive_c/windows/system32/$d"
      cp -a "$template/drive_c/windows/system32/$d" "$WINEPREFIX/drive_c/windows/system32/$d"
    fi
  done
  mkdir -p "$WINEPREFIX/.kova-registry"
  cp -a "$template"/*.reg "$WINEPREFIX/.kova-registry/"
  cp "$template/.kova-prefix-v1" "$WINEPREFIX/.kova-copy-of"
fi
cp -a "$WINEPREFIX/.kova-registry/"*.reg "$WINEPREFIX/"
for t in "$WINEPREFIX"/drive_c/users/*/Temp; do
  [ -d "$t" ] && find "$t" -mindepth 1 -delete 2>/dev/null
done
kova_start_xvfb || exit 1
trap 'kova_stop_wineserver >/dev/null 2>&1; kova_stop_xvfb' EXIT
trap 'exit 143' TERM INT HUP
# The server ends by itself a little after the last program, should this script be killed.
wineserver -p10 >/dev/null 2>&1
wine wineboot >/dev/null 2>&1 || true
wine "$@"
