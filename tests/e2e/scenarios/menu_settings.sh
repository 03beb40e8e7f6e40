# The tab bar's menu button opens the side menu's settings page. "Show hidden
# files" off hides the "#Hidden" group in every tab at once, and it is still
# off after a restart; Ctrl+H shows the hidden files again.
source "$(dirname "$0")/../lib.sh"
e2e_begin
# Two folders with the same names in them, so both tabs look alike.
for d in one two; do
  mkdir -p "$E2E_DIR/fixtures/$d"
  printf 'x\n' >"$E2E_DIR/fixtures/$d/visible.txt"
  printf 'x\n' >"$E2E_DIR/fixtures/$d/.hidden-note"
done
# Tabs named alike as well: both folders are called "same".
mkdir -p "$E2E_DIR/fixtures/a" "$E2E_DIR/fixtures/b"
mv "$E2E_DIR/fixtures/one" "$E2E_DIR/fixtures/a/same"
mv "$E2E_DIR/fixtures/two" "$E2E_DIR/fixtures/b/same"
A=$E2E_DIR/fixtures/a/same
B=$E2E_DIR/fixtures/b/same
E2E_ENV=(DIZAD_LOG_STDERR=1 DIZAD_TEST_HOOKS=1)
e2e_start "$A" "$B"
folder=(0 67 830 548)
e2e_check "the folder is shown" e2e_wait e2e_drawn 15 135 270 74
e2e_move 1146 300
e2e_settled "${folder[@]}"
shown=$(e2e_grab shown "${folder[@]}")

# The menu button (left of the favourites star) opens the settings page.
e2e_click 1103 53
e2e_check "the settings page opens" e2e_wait_grep 'Side menu: Settings' "$E2E_ERR"
e2e_settled 835 67 350 548
e2e_grab settings >/dev/null
e2e_click 950 167
e2e_check "the hidden files' group goes" e2e_wait_differ "$shown" "${folder[@]}"
e2e_check "the setting is written" e2e_wait_grep '^ShowHidden=0' "$XDG_CONFIG_HOME/dizad/dizad.ini"
e2e_move 1146 300
e2e_settled "${folder[@]}"
hidden=$(e2e_grab hidden "${folder[@]}")

# The other tab follows too (a tab switch also closes the menu).
e2e_focus
e2e_key ctrl+F12
e2e_check "the second tab hides them as well" e2e_wait_same "$hidden" "${folder[@]}"
e2e_check "the menu closed with the tab switch" e2e_wait_grep 'Side menu closed' "$E2E_ERR"
e2e_stop

# After a restart the hidden files stay hidden.
e2e_start "$A" "$B"
e2e_move 1146 300
e2e_check "still hidden after a restart" e2e_wait_same "$hidden" "${folder[@]}"
e2e_focus
e2e_key ctrl+h
e2e_check "Ctrl+H shows them again" e2e_wait_same "$shown" "${folder[@]}"
e2e_check "and writes it" e2e_wait_grep '^ShowHidden=1' "$XDG_CONFIG_HOME/dizad/dizad.ini"
e2e_stop
