# A copy onto a full file system (a 1 MiB tmpfs) asks what to do about the
# file that does not fit; cancelling leaves no partial file under its name
# and no temporary, and the window says what was not done. What fitted
# before it stays whole.
source "$(dirname "$0")/../lib.sh"
e2e_begin
src="$E2E_DIR/fixtures/src"
full="$E2E_DIR/fixtures/full"
mkdir -p "$src" "$full"
head -c 3000000 /dev/urandom >"$src/big.bin"
mount -t tmpfs -o size=1m tmpfs "$full" || e2e_fail "cannot mount a small tmpfs (needs root)"
E2E_MOUNTS=("$full")
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$src"
e2e_check "the tile is shown" e2e_wait e2e_drawn 15 135 270 74
shown() { [ "$(grep '^path bar: ' "$E2E_ERR" | tail -1)" = "path bar: $1" ]; }

e2e_click 150 170
e2e_key ctrl+c
e2e_key ctrl+l
e2e_key ctrl+a
e2e_type "$full"
e2e_key Return
e2e_check "the small file system is shown" e2e_wait shown "$full"
e2e_key ctrl+v
e2e_check "the full disk is asked about" \
  e2e_wait_grep '^Asking: “big.bin” could not be copied: No space left on device' "$E2E_ERR"
e2e_grab asking >/dev/null
e2e_key Escape
e2e_check "the window says it was not done" \
  e2e_wait_grep 'Cancelled: 0 of 1 items were copied' "$E2E_ERR"
e2e_grab told >/dev/null
e2e_check "no file under the real name" e2e_not test -e "$full/big.bin"
leftovers() { [ -z "$(ls -A "$full")" ]; }
e2e_check "no temporary either" e2e_wait leftovers
e2e_check "the source is untouched" test "$(stat -c %s "$src/big.bin")" = 3000000
e2e_check "dizad keeps running" e2e_alive
e2e_stop
