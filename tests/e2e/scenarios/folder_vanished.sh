# The shown folder is deleted by another program: the window says so (the
# notice is written to the log as well, which DIZAD_LOG_STDERR echoes) and
# goes on; a folder moved away is told the same way.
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

# Moved away: the same notice.
moved="$E2E_DIR/fixtures/moving"
mkdir -p "$moved"
echo c >"$moved/gamma.txt"
e2e_start "$moved"
e2e_check "the moving folder is shown" e2e_wait e2e_drawn 15 135 270 74
mv "$moved" "$E2E_DIR/fixtures/moved-away"
e2e_check "the user is told the folder moved away" \
  e2e_wait grep -qF "\"$moved\" was deleted or moved away" "$E2E_ERR"
e2e_check "the window goes on" e2e_alive
e2e_stop
