#!/usr/bin/env bash
# Runs a command on a private Xvfb, like "xvfb-run -a" but safe when several
# run at once: the server picks the first free display itself (-displayfd)
# instead of the script guessing one that another server may take first.
#   with-xvfb.sh [-s "SERVER ARGS"] COMMAND [ARG...]
# SERVER ARGS default to "-screen 0 1600x1000x24". The exit status is the
# command's.
set -euo pipefail
server=(-screen 0 1600x1000x24)
if [ "${1:-}" = -s ]; then
  read -r -a server <<<"$2"
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: with-xvfb.sh [-s SERVER-ARGS] COMMAND..." >&2; exit 2; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
Xvfb -displayfd 3 -nolisten tcp -noreset "${server[@]}" 3>"$scratch/display" 2>"$scratch/log" &
xvfb=$!
trap 'kill -TERM $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
# The number is written once the server takes clients (or never, if it dies).
while ! grep -q '[0-9]' "$scratch/display"; do
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/log" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=:$(tr -dc '0-9' <"$scratch/display")
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
