#!/bin/bash
# Registers the SQLite3 ODBC driver for the program's database tests in a driver list of the
# build tree (unixODBC reads it through ODBCSYSINI, set in common.sh), so that Wine's odbc32,
# which hands its calls to unixODBC, finds the driver by the name "SQLite3".
set -euo pipefail
source "$(dirname "$0")/common.sh"
driver=""
for d in /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so /usr/lib/odbc/libsqlite3odbc.so; do
  [ -e "$d" ] && { driver=$d; break; }
done
if [ -z "$driver" ]; then
  driver=$(dpkg -L libsqliteodbc 2>/dev/null | grep -m1 'libsqlite3odbc.*\.so$' || true)
fi
[ -n "$driver" ] || { echo "the SQLite3 ODBC driver (libsqliteodbc) is not installed" >&2; exit 1; }
mkdir -p "$ODBCSYSINI"
cat > "$ODBCSYSINI/odbcinst.ini.new" <<INI
[SQLite3]
Description=SQLite3 ODBC Driver
Driver=$driver
Setup=$driver
Threading=2
INI
mv "$ODBCSYSINI/odbcinst.ini.new" "$ODBCSYSINI/odbcinst.ini"
[ -f "$ODBCSYSINI/odbc.ini" ] || : > "$ODBCSYSINI/odbc.ini"
