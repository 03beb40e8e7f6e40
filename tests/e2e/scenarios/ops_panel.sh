# A copy of many files shows a card at the bottom left of the folder area with
# its progress; its pause button holds the copy and resumes it, its cancel
# button stops it without a partial file under a real name, and the card goes
# while the notice area says what was not done. A name that exists asks in the
# copy's card, and "Keep Both" clicked there keeps both files.
source "$(dirname "$0")/../lib.sh"
e2e_begin
src="$E2E_DIR/fixtures/many"
dst="$E2E_DIR/fixtures/target"
empty="$E2E_DIR/fixtures/empty"
mkdir -p "$src" "$dst" "$empty"
# Small files, each held 2 ms by the test hook, so the copy still runs
# when the pointer gets to its card however fast the machine.
files=8000
python3 - "$src" "$files" <<'PY'
import os, sys
for i in range(int(sys.argv[2])):
    with open(os.path.join(sys.argv[1], "f%05d.txt" % i), "wb") as f:
        f.write(b"%05d" % i * 800)
PY
count() { find "$dst" -mindepth 1 | wc -l; }
more_than() { [ "$(count)" -gt "$1" ]; }
# The target holds the copied folder, and every entry in it is a source's name with the source's bytes: no
# temporary, no partial file.
whole_copies() {
  local f
  [ "$(ls -A "$dst")" = many ] || { e2e_log "in the target: $(ls -A "$dst")"; return 1; }
  for f in "$dst"/many/* "$dst"/many/.[!.]*; do
    [ -e "$f" ] || continue
    cmp -s "$f" "$src/${f##*/}" || { e2e_log "not whole: $f"; return 1; }
  done
}

# The window shows an empty folder, so nothing moves behind the card.
E2E_ENV=(DIZAD_TEST_HOOKS=1 "DIZAD_TEST_COPY=$src|$dst" DIZAD_TEST_COPY_PACE=2 DIZAD_LOG_STDERR=1)
e2e_start "$empty"
card_shows() { [ "$(e2e_gray 24 590)" -lt 80 ]; }
card_gone() { [ "$(e2e_gray 24 590)" -gt 150 ]; }
e2e_check "a card shows while the copy runs" e2e_wait card_shows
e2e_grab running 0 480 460 135 >/dev/null

# The round buttons at the card's top right: pause at x 351, cancel at 377.
e2e_click 351 541
e2e_check "the card settles once paused" e2e_settled 16 500 380 100
paused=$(count)
e2e_grab paused 0 480 460 135 >/dev/null
e2e_check "and stays so" e2e_settled 16 500 380 100
e2e_check "nothing is copied while paused" test "$(count)" -eq "$paused"
e2e_click 351 541
e2e_check "resumed, the copy goes on" e2e_wait more_than "$paused"
notices=(760 400 425 215)
before_notice=$(e2e_grab notices "${notices[@]}")
e2e_click 377 541
e2e_check "cancelled, the card goes" e2e_wait card_gone
e2e_check "the notice area says what was not done" e2e_wait_grep "Cancelled: " "$E2E_ERR"
e2e_check "it shows" e2e_wait_differ "$before_notice" "${notices[@]}"
left=$(count)
e2e_check "the copy stopped part way" test "$left" -lt "$files"
e2e_check "every file under a real name is whole" whole_copies
e2e_check "dizad keeps running" e2e_alive
e2e_stop

# A name that exists: the copy's card asks at once.
mkdir -p "$E2E_DIR/fixtures/one" "$E2E_DIR/fixtures/docs"
echo new >"$E2E_DIR/fixtures/one/a.txt"
echo old >"$E2E_DIR/fixtures/docs/a.txt"
E2E_ENV=(DIZAD_TEST_HOOKS=1 "DIZAD_TEST_COPY=$E2E_DIR/fixtures/one/a.txt|$E2E_DIR/fixtures/docs"
  DIZAD_LOG_STDERR=1)
e2e_start "$empty"
e2e_check "the card asks" e2e_wait_grep "Asking: .*a.txt" "$E2E_ERR"
e2e_check "the question shows" e2e_wait card_shows
e2e_settled 0 440 460 175
e2e_grab asking 0 440 460 175 >/dev/null
# Its choices in a row at the card's bottom: Replace, Skip, Keep Both, Cancel.
e2e_click 262 573
e2e_check "answered, the card goes" e2e_wait card_gone
kept_both() {
  local docs=$E2E_DIR/fixtures/docs other
  [ "$(ls -A "$docs" | wc -l)" -eq 2 ] && [ "$(cat "$docs/a.txt")" = old ] || return 1
  other=$(ls -A "$docs" | grep -vx a.txt)
  [ "$(cat "$docs/$other")" = new ]
}
e2e_check "both files are kept, the old one untouched" e2e_wait kept_both
e2e_stop
