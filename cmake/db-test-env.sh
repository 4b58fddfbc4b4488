#!/usr/bin/env bash
# Real databases for the database tests: an SQLite file and a private PostgreSQL server,
# reached through the 32-bit ODBC driver manager inside Wine.
#   db-test-env.sh start DIR [PROGRAM...]
#       writes DIR/odbcinst.ini (drivers "SQLite3" and "PostgreSQL Unicode") and DIR/odbc.ini
#       (data sources "TolqTestSqlite" on DIR/test.db and "TolqTestPg" on the database
#       "tolq"), creates and starts a PostgreSQL cluster in DIR/pg listening on 127.0.0.1 at
#       a free port, and makes the role "tolq" with a password of this run in DIR/pg.pw.
#       For every PROGRAM it makes DIR/PROGRAM with the same two files, whose data sources
#       lead to an SQLite file and a server database of that program's own, so that test
#       programs run side by side. A program sees its folder as ODBCSYSINI. A third data
#       source, "TolqTestPgTot", names a port where no server listens.
#   db-test-env.sh stop DIR
#       stops the server of DIR/pg (and only that one).
# The server refuses to run as root: run as root (as CI does), the cluster belongs to the
# user "postgres" and every server command runs as that user.
set -eu
cmd=${1:?usage: db-test-env.sh start|stop DIR [PROGRAM...]}
dir=${2:?usage: db-test-env.sh start|stop DIR [PROGRAM...]}
shift 2
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data=$dir/pg

pg_bin() {
  local found
  found=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
  [ -n "$found" ] || { echo "db-test-env: no PostgreSQL server installed (scripts/setup.sh)" >&2; exit 1; }
  echo "$found"
}

# The full path of an installed package's file, found among the package's own files.
package_file() {
  local package=$1 name=$2 path
  path=$(dpkg -L "$package" 2>/dev/null | grep "/$name\$" | head -n1)
  [ -n "$path" ] || { echo "db-test-env: $name of $package not installed (scripts/setup.sh)" >&2; exit 1; }
  echo "$path"
}

as_server_user() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# The data folder as the server's user reaches it (DIR/pg may lead elsewhere, see start).
server_dir() { readlink -f "$data"; }

server_running() {
  [ -f "$data/postmaster.pid" ] && as_server_user "$(pg_bin)/pg_ctl" status -D "$(server_dir)" >/dev/null 2>&1
}

stop_server() {
  if server_running; then
    as_server_user "$(pg_bin)/pg_ctl" stop -D "$(server_dir)" -m fast -w >/dev/null
  fi
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

write_ini() {
  local folder=$1 sqlite_file=$2 database=$3 port=$4
  mkdir -p "$folder"
  cat >"$folder/odbcinst.ini" <<EOF
[SQLite3]
Description=SQLite 3
Driver=$sqlite_driver

[PostgreSQL Unicode]
Description=PostgreSQL (Unicode)
Driver=$pg_driver
EOF
  cat >"$folder/odbc.ini" <<EOF
[TolqTestSqlite]
Driver=SQLite3
Database=$sqlite_file

[TolqTestPg]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=$database
BoolsAsChar=0

[TolqTestPgTot]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$dead_port
Database=$database
EOF
}

# The statement goes by standard input: a password in it shows in no process list.
sql() {
  printf '%s;\n' "$1" | as_server_user psql -X -q -v ON_ERROR_STOP=1 -h "$(server_dir)" -p "$port" -d postgres -f - >/dev/null
}

start() {
  sqlite_driver=$(package_file libsqliteodbc:i386 libsqlite3odbc.so)
  pg_driver=$(package_file odbc-postgresql:i386 psqlodbcw.so)
  local bin
  bin=$(pg_bin)
  mkdir -p "$dir"
  stop_server
  [ -L "$data" ] && rm -rf "$(readlink "$data")"
  rm -rf "$data" "$dir/test.db" "$dir/pg.pw"
  if [ "$(id -u)" = 0 ] && ! runuser -u postgres -- test -x "$dir"; then
    # The server's user cannot reach DIR (a build tree below /root): the data folder lies in
    # the temporary folder, DIR/pg leads to it.
    ln -s "$(mktemp -d "${TMPDIR:-/tmp}/tolq-pg.XXXXXX")" "$data"
  fi
  mkdir -p "$data"
  [ "$(id -u)" = 0 ] && chown postgres: "$(server_dir)"
  chmod 700 "$(server_dir)"
  # The socket lies in the data folder, which only the server's user may enter: "peer" lets
  # just that user in by the socket; everyone else comes by TCP with a password.
  as_server_user "$bin/initdb" -D "$(server_dir)" -E UTF8 --locale=C.UTF-8 \
    --auth-local=peer --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  local tries
  for tries in $(seq 20); do
    port=$((20000 + RANDOM % 40000))
    port_free "$port" || continue
    if as_server_user "$bin/pg_ctl" start -D "$(server_dir)" -w -t 60 -l "$(server_dir)/server.log" \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $(server_dir)" >/dev/null; then
      break
    fi
    port=
  done
  [ -n "$port" ] || { echo "db-test-env: the server did not start" >&2; cat "$data/server.log" >&2; exit 1; }
  echo "$port" >"$dir/pg.port"
  dead_port=$((port + 1))
  while ! port_free "$dead_port"; do dead_port=$((dead_port + 1)); done
  local password
  password=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
  (umask 077 && printf '%s' "$password" >"$dir/pg.pw")
  sql "CREATE ROLE tolq LOGIN CREATEDB PASSWORD '$password'"
  sql "CREATE DATABASE tolq OWNER tolq"
  write_ini "$dir" "$dir/test.db" tolq "$port"
  local program
  for program in "$@"; do
    rm -rf "${dir:?}/$program"
    sql "CREATE DATABASE \"$program\" OWNER tolq"
    write_ini "$dir/$program" "$dir/$program/test.db" "$program" "$port"
  done
  echo "db-test-env: PostgreSQL on 127.0.0.1:$port, data sources in $dir"
}

case $cmd in
  start) start "$@" ;;
  stop)
    stop_server
    # A data folder in the temporary folder goes with its server.
    if [ -L "$data" ]; then rm -rf "$(readlink "$data")" "$data"; fi
    ;;
  *) echo "db-test-env: unknown command $cmd" >&2; exit 2 ;;
esac
