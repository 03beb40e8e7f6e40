# The shown folder is deleted by another program: the window says so (the
# notice is written to the log as well, which DIZAD_LOG_STDERR echoes) and
# goes on; a folder moved into another folder is told the same way. A folder
# renamed where it is stays on view under its new name and keeps updating.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/shown"
mkdir -p "$dir/inner"
echo a >"$dir/alpha.txt"
echo b >"$dir/beta.txt"
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$dir"
e2e_check "the first tile is shown" e2e_wait e2e_drawn 15 135 270 74
e2e_settled 0 67 1140 548
before=$(e2e_grab before 0 67 1140 548)

rm -rf "$dir"
e2e_check "the user is told the folder was deleted" \
  e2e_wait grep -qF "\"$dir\" was deleted or moved away" "$E2E_ERR"
e2e_check "its entries leave the view" e2e_wait_differ "$before" 0 67 1140 548
e2e_check "the window goes on" e2e_alive
e2e_check "told once" [ "$(e2e_count "\"$dir\" was deleted or moved away" "$E2E_ERR")" = 1 ]
e2e_stop

# Moved into another folder: the same notice.
moved="$E2E_DIR/fixtures/moving"
mkdir -p "$moved" "$E2E_DIR/fixtures/elsewhere"
echo c >"$moved/gamma.txt"
e2e_start "$moved"
e2e_check "the moving folder is shown" e2e_wait e2e_drawn 15 135 270 74
mv "$moved" "$E2E_DIR/fixtures/elsewhere/"
e2e_check "the user is told the folder moved away" \
  e2e_wait grep -qF "\"$moved\" was deleted or moved away" "$E2E_ERR"
e2e_check "the window goes on" e2e_alive
e2e_stop

# Renamed where it is: no notice; the view follows it and keeps updating.
renamed="$E2E_DIR/fixtures/before"
mkdir -p "$renamed"
echo d >"$renamed/delta.txt"
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$renamed"
e2e_check "the folder is shown" e2e_wait e2e_drawn 15 135 270 74
e2e_settled 0 67 1140 548
one=$(e2e_grab one 0 67 1140 548)
mv "$renamed" "$E2E_DIR/fixtures/after"
e2e_check "the renamed folder is followed" \
  e2e_wait grep -qF "Following \"$renamed\" to \"$E2E_DIR/fixtures/after\"" "$E2E_ERR"
echo e >"$E2E_DIR/fixtures/after/epsilon.txt"
e2e_check "a file made in it after the rename shows" e2e_wait_differ "$one" 0 67 1140 548
e2e_check "nothing was said of a loss" \
  [ "$(e2e_count "\"$renamed\" was deleted or moved away" "$E2E_ERR")" = 0 ]
e2e_stop
