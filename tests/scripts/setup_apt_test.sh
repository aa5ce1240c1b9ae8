#!/usr/bin/env bash
# scripts/setup for a user who installs through sudo: apt-get runs with DEBIAN_FRONTEND=noninteractive
# although sudo clears the environment, and a failed install shows apt's own error output. sudo,
# apt-get, dpkg-query, id and cmake are stand-ins; nothing is installed or built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fake="$work/bin"
mkdir -p "$fake" "$work/build"

stub() { printf '#!/bin/sh\n%s\n' "$2" >"$fake/$1"; chmod +x "$fake/$1"; }
stub id '[ "$1" = "-u" ] && { echo 1000; exit 0; }; exec /usr/bin/id "$@"'
# Like sudo's env_reset: the command sees none of the caller's variables.
stub sudo "exec env -i PATH=\"$fake:/usr/bin:/bin\" \"\$@\""
stub dpkg-query 'for a; do p=$a; done; [ "$p" = poppler-utils ] && exit 1; printf "install ok installed"'
stub apt-get "echo \"\${DEBIAN_FRONTEND:-unset} \$*\" >>\"$work/apt.log\"
if [ \"\$1\" = install ] && [ -e \"$work/fail\" ]; then
  echo 'dpkg: error processing package poppler-utils (--configure):'
  echo 'E: Sub-process /usr/bin/dpkg returned an error code (1)' >&2; exit 100
fi"
stub cmake 'exit 0'

run_setup() { PATH="$fake:$PATH" KOVRA_BUILD_DIR="$work/build" bash "$root/scripts/setup" >"$work/out" 2>&1; }
failures=0
check() { if ! eval "$2"; then echo "FAILED: $1"; cat "$work/out"; failures=$((failures + 1)); fi; }

status=0
run_setup || status=$?
check "setup succeeds" '[ "$status" -eq 0 ]'
check "apt-get update gets the noninteractive frontend" 'grep -q "^noninteractive update" "$work/apt.log"'
check "apt-get install gets the noninteractive frontend" \
  'grep -q "^noninteractive install .*poppler-utils" "$work/apt.log"'

touch "$work/fail"
status=0
run_setup || status=$?
check "a failed install fails the setup" '[ "$status" -ne 0 ]'
check "apt's error output is shown" 'grep -q "dpkg: error processing package poppler-utils" "$work/out" &&
  grep -q "E: Sub-process /usr/bin/dpkg returned an error code" "$work/out"'

exit "$failures"
