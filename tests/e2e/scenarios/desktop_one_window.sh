# While Dizad runs, starting it again with a folder (a relative path, from
# another directory) opens a tab in the running window and ends at once:
# one window, two tabs; so does a start without a display (a terminal
# without X). --new-window starts a window of its own.
source "$(dirname "$0")/../lib.sh"
e2e_begin
mkdir "$E2E_DIR/fixtures/first" "$E2E_DIR/fixtures/other"

e2e_start "$E2E_DIR/fixtures/first"
e2e_check "the first window shows its folder" e2e_wait e2e_titled "first — Dizad"

windows() { (xdotool search --all --onlyvisible --name 'Dizad' 2>/dev/null || true) | wc -l; }
two_windows() { [ "$(windows)" -eq 2 ]; }
status=0
(cd "$E2E_DIR/fixtures" && "$DIZAD" other) >"$E2E_DIR/second.out" 2>"$E2E_DIR/second.err" ||
  status=$?
e2e_check "the second start ends with status 0" test "$status" -eq 0
e2e_check "the window shows the other folder" e2e_wait e2e_titled "other — Dizad"
e2e_check "in a second tab, shown" e2e_wait e2e_tab_light 261
e2e_check "the first tab stays" e2e_tab_dark 106
e2e_check "one window on the display" test "$(windows)" -eq 1
e2e_check "the second start said nothing" test ! -s "$E2E_DIR/second.err"

mkdir "$E2E_DIR/fixtures/third"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$DIZAD" "$E2E_DIR/fixtures/third" >"$E2E_DIR/nodisplay.out" \
  2>"$E2E_DIR/nodisplay.err" || status=$?
e2e_check "a start without a display hands over too (status $status)" test "$status" -eq 0
e2e_check "... its folder opens in the window" e2e_wait e2e_titled "third — Dizad"
e2e_check "... still one window" test "$(windows)" -eq 1

status=0
"$DIZAD" "$E2E_DIR/fixtures/no-such-folder" 2>"$E2E_DIR/third.err" || status=$?
e2e_check "a start with nothing to open says why and fails" test "$status" -eq 1
e2e_check "... naming the path" grep -q "no-such-folder" "$E2E_DIR/third.err"

"$DIZAD" --new-window "$E2E_DIR/fixtures/first" >"$E2E_DIR/new.out" 2>"$E2E_DIR/new.err" &
other=$!
e2e_check "--new-window opens a window of its own" e2e_wait two_windows
kill -TERM "$other"
wait "$other" || e2e_fail "the new window did not end cleanly"
e2e_check "the first window still runs" e2e_alive
e2e_stop
