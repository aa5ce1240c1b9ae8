#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server tests: `start STATEFILE` creates it in a new temporary
# folder, listening on a Unix socket only, and writes the connection settings the tests read into
# STATEFILE; `stop STATEFILE` stops it and removes the folder. A cluster that cannot start fails.
# `start STATEFILE defaults` keeps every setting of the server at its default (fsync on), for the
# benchmarks; the tests' cluster does not sync to disk.
set -euo pipefail
action=${1:?start or stop}
state=${2:?state file}
settings=${3:-tests}

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$pgbin/initdb" ] || { echo "pg-cluster: PostgreSQL's initdb is not installed (package postgresql)" >&2; exit 1; }

# initdb and the server refuse to run as root: as root they run as the postgres system user.
as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
  [ -f "$state" ] || return 0
  folder=$(sed -n 's/^folder=//p' "$state")
  if [ -n "$folder" ] && [ -d "$folder/data" ]; then
    as_server "$pgbin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [ -n "$folder" ] && rm -rf "$folder"
  rm -f "$state"
}

case "$action" in
start)
  stop_cluster
  folder=$(mktemp -d /tmp/kovra-pg-XXXXXX)
  chmod 755 "$folder"
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  printf '%s\n' "$password" >"$folder/pwfile"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$folder" "$folder/pwfile"; fi
  chmod 600 "$folder/pwfile"
  as_server "$pgbin/initdb" -D "$folder/data" -U kovra_server_admin --pwfile="$folder/pwfile" \
    --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 \
    || { cat "$folder/initdb.log" >&2; exit 1; }
  port=$((20000 + RANDOM % 20000))
  fsync=" -c fsync=off"
  [ "$settings" = defaults ] && fsync=""
  as_server "$pgbin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$folder' -p $port$fsync" start >/dev/null \
    || { cat "$folder/server.log" >&2; exit 1; }
  {
    echo "folder=$folder"
    echo "host=$folder"
    echo "port=$port"
    echo "user=kovra_server_admin"
    echo "password=$password"
  } >"$state"
  chmod 600 "$state"
  ;;
stop)
  stop_cluster
  ;;
*)
  echo "pg-cluster: start or stop" >&2
  exit 2
  ;;
esac
