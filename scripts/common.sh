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
