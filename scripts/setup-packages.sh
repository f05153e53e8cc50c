#!/bin/bash
# Installs the Debian packages the build and the tests need (idempotent, run as root).
# The package tools run with the system's own environment: the project's ODBC driver list, Wine
# prefix and locale (scripts/common.sh) must never reach a package's maintainer scripts (the
# SQLite ODBC driver's post-install registers itself with odbcinst, which fails on a driver list
# folder that does not exist yet).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
sys_env() {
  env -u ODBCSYSINI -u ODBCINSTINI -u ODBCINI -u WINEPREFIX -u WINEDEBUG -u WINEDLLOVERRIDES \
      -u WINESERVER -u LC_ALL -u LANGUAGE LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# apt-get waits up to 10 minutes for another package tool that holds the dpkg lock.
apt_get() { sys_env apt-get -o DPkg::Lock::Timeout=600 "$@"; }
# dpkg --configure -a, waiting the same while another package tool holds the lock (its
# packages look half-configured meanwhile); after that the audit is asked again.
configure_pending() {
  local err
  for _ in $(seq 120); do
    if err=$(sys_env dpkg --configure -a 2>&1); then return 0; fi
    case "$err" in
      *"lock"*) [ -n "${said_wait:-}" ] || { echo "waiting for another package tool to finish (dpkg lock)"; said_wait=1; }
                sleep 5 ;;
      *) printf '%s\n' "$err" >&2; return 1 ;;
    esac
  done
  echo "another package tool has held the dpkg lock for 10 minutes: let it finish, then run this again" >&2
  exit 1
}
PKGS=(wine wine64 fonts-wine g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
      libz-mingw-w64-dev cmake make dpkg-dev googletest xvfb xauth openbox x11-utils imagemagick
      fonts-ipafont-gothic fonts-ipafont-mincho libtiff-tools unixodbc libsqliteodbc locales ghostscript
      libosmesa6)
# --check (any user): only says in one line what is missing and how to get it.
if [ "${1:-}" = --check ]; then
  missing=()
  for p in "${PKGS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "packages missing or not configured: ${missing[*]}: run 'bash scripts/setup-packages.sh' as root" >&2
    exit 1
  fi
  exit 0
fi
if [ "$(id -u)" != 0 ]; then echo "scripts/setup-packages.sh installs Debian packages: run it as root" >&2; exit 1; fi
# A run that stopped half-way leaves packages unpacked but not configured: configure them again.
if [ -n "$(dpkg --audit 2>/dev/null)" ]; then
  echo "configuring packages left unconfigured by an earlier run"
  configure_pending || { echo "dpkg --configure -a failed: run it by hand as root and read its message" >&2; exit 1; }
  apt_get install -y -qq -f --no-install-recommends \
    || { echo "apt-get -f install failed: mend the package state by hand (apt-get -f install)" >&2; exit 1; }
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# apt-get source needs a deb-src entry for the release.
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  cat > /etc/apt/sources.list.d/project-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  apt_get update -qq || { echo "apt-get update failed: check the network and /etc/apt/sources.list*" >&2; exit 1; }
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt_get install -y -qq --no-install-recommends "${missing[@]}" \
    || { echo "installing the packages failed: see apt-get's message above" >&2; exit 1; }
fi
# Japanese locale: gives Wine the ANSI code page 932 and working Japanese file names.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
  sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  sys_env locale-gen >/dev/null
  locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$' || { echo "the ja_JP.UTF-8 locale could not be generated (locale-gen)" >&2; exit 1; }
fi
