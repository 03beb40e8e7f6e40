# The command line: two folders (one relative to the caller's directory, one
# absolute) and a missing path. The missing one gives exactly one line on
# standard error that names it, the program keeps running; with no usable
# argument at all the window still opens (on the drive overview).
source "$(dirname "$0")/../lib.sh"
e2e_begin
cd "$E2E_DIR/fixtures" || exit 1
mkdir one two

e2e_start one "$PWD/two" no-such-folder
e2e_check "one line on standard error names the missing path" \
  test "$(e2e_count no-such-folder "$E2E_ERR")" -eq 1
e2e_check "it says why" grep -qF 'dizad: cannot open "no-such-folder": No such file or directory' "$E2E_ERR"
e2e_check "the usable folders give no error" \
  test "$(grep -cE '"(one|[^"]*/two)"' "$E2E_ERR" || true)" -eq 0
e2e_check "dizad keeps running" e2e_alive
e2e_stop

e2e_start no-such-folder
e2e_check "nothing usable: the window opens all the same" e2e_alive
e2e_check "still one line for the missing path" \
  test "$(e2e_count no-such-folder "$E2E_ERR")" -eq 1
e2e_stop
