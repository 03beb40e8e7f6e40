# Ctrl+F puts the search field at the top of the widened scroll strip;
# typing filters the shown folder at once (only matching names stay, letter
# case and accents aside); Escape clears the field, narrows the strip and
# shows everything again.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/fruit"
mkdir -p "$dir"
for f in apple.txt banana.txt cherry.txt Zébra.txt; do echo x >"$dir/$f"; done
e2e_start "$dir"
# Four tiles in one row: apple, banana, cherry, Zébra.
e2e_check "the tiles are shown" e2e_wait e2e_drawn 870 135 270 74
e2e_settled 0 67 1150 300 || e2e_fail "the folder keeps changing"
all=$(e2e_grab all)

e2e_focus
e2e_key ctrl+f
e2e_check "the strip widens with the search field" e2e_wait e2e_drawn 945 79 200 30
e2e_type "ZEB"
e2e_check "the second tile goes" e2e_wait e2e_not e2e_drawn 300 135 270 74
e2e_check "the third tile goes" e2e_not e2e_drawn 585 135 270 74
e2e_check "the match takes the first place" e2e_wait_differ "$all" 15 135 270 74
e2e_grab filtered >/dev/null
e2e_check "dizad keeps running" e2e_alive

e2e_key Escape
e2e_check "clearing shows every tile again" e2e_wait_same "$all" 0 67 920 300
e2e_check "the strip narrows" e2e_wait_same "$all" 900 67 285 300
e2e_stop
