#!/bin/bash
# Broken machine states met by the set-up scripts: each is mended, or stopped with one line that
# says what to do, and what was already set up is kept. Runs on a scratch Wine prefix of its own.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${KOVA_BUILD:-$top/build}
# Everything below writes under the scratch folder only; without one (no build folder yet) it stops
# before anything is written, never falling back to the file system's root.
scratch=$(mktemp -d "$build/machine-states.XXXXXX" 2>/dev/null) && [ -d "$scratch" ] || {
  echo "FAILED: no scratch folder under $build (build the project first)"; exit 1; }
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# The pids of wineserver processes working for the scratch prefix (a server works in a folder
# named after its prefix's device and inode).
server_pids() {
  local tag p
  tag=server-$(printf %x "$(stat -c %d "$WINEPREFIX")")-$(printf %x "$(stat -c %i "$WINEPREFIX")")
  for p in /proc/[0-9]*; do
    case "$(cat "$p/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
    case "$(readlink "$p/cwd" 2>/dev/null)" in */"$tag") echo "${p#/proc/}" ;; esac
  done
}
answers() { timeout 30 wine cmd /c exit >/dev/null 2>&1; }
# A process has ended when its entry is gone or it is a zombie its parent has not collected yet
# (a daemon's parent is whatever reaps orphans on the machine, which may never do so); an
# exiting process gets a moment to reach either state.
ended() {
  local state
  for _ in $(seq 50); do
    state=$(sed -n 's/^[0-9]* (.*) \([A-Za-z]\).*/\1/p' "/proc/$1/stat" 2>/dev/null)
    case "$state" in ""|Z|X) return 0 ;; esac
    sleep 0.1
  done
  return 1
}
finish() {
  for p in $(server_pids 2>/dev/null); do kill -KILL "$p" 2>/dev/null; done
  rm -rf "$scratch"
}
trap finish EXIT

# A machine without a prefix: it is made, with the Wine version in its mark, and a server answers.
out=$(bash "$top/scripts/setup-wine.sh" 2>&1) || fail "a new prefix is made: $out"
[ "$(head -n1 "$WINEPREFIX/.kova-prefix-v1" 2>/dev/null)" = "$(wine --version)" ] || fail "the mark names the Wine version"
answers || fail "the new prefix's server answers"

# A server that no longer answers (stopped, as one left by an earlier run): it is ended and a
# new one answers; the prefix itself is kept.
touch "$WINEPREFIX/drive_c/kept"
old=$(server_pids)
[ -n "$old" ] || fail "a server runs for the prefix"
kill -STOP $old
out=$(timeout 120 bash "$top/scripts/setup-wine.sh" 2>&1) || fail "a stale server is mended: $out"
case "$out" in *"does not answer"*) ;; *) fail "the stale server is named: $out" ;; esac
for p in $old; do ended "$p" || fail "the stale server $p is ended"; done
answers || fail "a new server answers after the stale one"
[ -f "$WINEPREFIX/drive_c/kept" ] || fail "the prefix is kept when only its server was stale"

# A missing Japanese locale: one line that says how to get it, and nothing is changed.
mark=$(cat "$WINEPREFIX/.kova-prefix-v1")
mkdir -p "$scratch/bin"
printf '#!/bin/sh\necho C\necho C.utf8\necho POSIX\n' > "$scratch/bin/locale"; chmod +x "$scratch/bin/locale"
err=$(PATH=$scratch/bin:$PATH bash "$top/scripts/setup-wine.sh" 2>&1 >/dev/null); rc=$?
[ $rc -ne 0 ] || fail "a missing locale stops the set-up"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "one line for the missing locale: $err"
case "$err" in *ja_JP.UTF-8*setup-packages.sh*) ;; *) fail "the line says what is missing and what to run: $err" ;; esac
[ "$(cat "$WINEPREFIX/.kova-prefix-v1")" = "$mark" ] && [ -f "$WINEPREFIX/drive_c/kept" ] || fail "the prefix is untouched"

# A prefix left by another Wine version: made again for this one.
printf 'wine-1.0 (another)\n1\n' > "$WINEPREFIX/.kova-prefix-v1"
out=$(bash "$top/scripts/setup-wine.sh" 2>&1) || fail "a prefix of another Wine is mended: $out"
case "$out" in *"making the Wine prefix again"*) ;; *) fail "the remade prefix is named: $out" ;; esac
[ ! -f "$WINEPREFIX/drive_c/kept" ] || fail "the old prefix's files are gone"
[ "$(head -n1 "$WINEPREFIX/.kova-prefix-v1")" = "$(wine --version)" ] || fail "the mark names this Wine"
grep -q 'AeDebug' "$WINEPREFIX/system.reg" || fail "the remade prefix has the project's settings"
answers || fail "the remade prefix's server answers"

# No Xvfb on the machine: one line that says what to run.
err=$(PATH=/nonexistent; source "$top/scripts/xvfb.sh"; kova_start_xvfb 2>&1); rc=$?
[ $rc -ne 0 ] || fail "a missing Xvfb stops"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && case "$err" in *Xvfb*setup-packages.sh*) true ;; *) false ;; esac \
  || fail "one line for a missing Xvfb: $err"

# A display program run before the prefix exists: one line, nothing started.
err=$(WINEPREFIX=$scratch/none bash "$top/scripts/own-display.sh" probe /bin/true 2>&1); rc=$?
[ $rc -ne 0 ] && [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "a missing prefix is one line: $err"
[ ! -e "$build/prefixes/probe" ] || fail "no prefix copy is made without a prefix"

[ $failures -eq 0 ] && echo "machine states: all mended or stopped with one line"
exit $((failures > 0))
