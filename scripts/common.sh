# Shared settings of the project scripts (sourced).
KOVA_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KOVA_BUILD=${KOVA_BUILD:-$KOVA_TOP/build}
KOVA_SYSROOT=$KOVA_BUILD/sysroot
export WINEPREFIX=${WINEPREFIX:-$KOVA_BUILD/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ja_JP.UTF-8
JOBS=${JOBS:-$(nproc)}
# The ODBC driver list of the build tree (scripts/setup-odbc.sh writes it).
export ODBCSYSINI=$KOVA_BUILD/odbc
export ODBCINSTINI=odbcinst.ini

# The wineserver processes of $WINEPREFIX, also one left by an earlier run that no longer
# answers (another Wine version, a lost display): a server works in a folder named
# server-DEV-INODE after its prefix (below /tmp/.wine-UID or /tmp/wine-XXXXXX), found by that.
kova_wineserver_pids() {
  [ -d "$WINEPREFIX" ] || return 0
  local dir p
  dir=/server-$(printf %x "$(stat -c %d "$WINEPREFIX")")-$(printf %x "$(stat -c %i "$WINEPREFIX")")
  for p in /proc/[0-9]*; do
    case "$(readlink "$p/cwd" 2>/dev/null)" in /tmp/*"$dir") echo "${p#/proc/}" ;; esac
  done
}
# Ends the wineserver of $WINEPREFIX and with it every Wine process of the prefix.
kova_stop_wineserver() {
  timeout 15 wineserver -k >/dev/null 2>&1 || true
  local p
  for p in $(kova_wineserver_pids); do kill -KILL "$p" 2>/dev/null || true; done
  for _ in $(seq 100); do [ -z "$(kova_wineserver_pids)" ] && return 0; sleep 0.1; done
  echo "the Wine server of $WINEPREFIX does not end: end it by hand (wineserver -k)" >&2
  return 1
}

# Stops with one line when the Japanese locale is missing (Wine then garbles file names).
kova_require_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
    echo "the ja_JP.UTF-8 locale is missing: run 'bash scripts/setup-packages.sh' as root (or enable ja_JP.UTF-8 in /etc/locale.gen and run locale-gen)" >&2
    exit 1
  fi
}
