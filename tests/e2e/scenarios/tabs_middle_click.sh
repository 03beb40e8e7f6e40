# A middle click on a folder's card opens that folder in a new tab: the tab
# shows in the bar, active, the window's title and the path bar follow it,
# and a click on the first tab goes back to where the user was.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/home"
mkdir -p "$dir/inner"
for i in 1 2 3; do echo "$i" >"$dir/top$i.txt"; done
for i in 1 2 3 4; do : >"$dir/inner/picture$i.png"; done
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$dir"

FIRST=106 SECOND=261

e2e_check "the folder card is shown" e2e_wait e2e_drawn 15 135 270 143
e2e_check "one tab, titled after the folder" e2e_wait e2e_titled "home — Dizad"
e2e_check "no second tab yet" e2e_tab_dark $SECOND
e2e_settled 15 82 1125 33
home=$(e2e_grab home 15 82 1125 33)

e2e_click 150 160 2
e2e_check "a second tab opens, active" e2e_wait e2e_tab_light $SECOND
e2e_check "the first tab is left" e2e_wait e2e_tab_dark $FIRST
e2e_check "the title names the new tab's folder" e2e_wait e2e_titled "inner — Dizad"
e2e_check "the folder area shows the sub-folder" e2e_wait_differ "$home" 15 82 1125 33
e2e_check "the path bar shows it" e2e_wait grep -qF "path bar: $dir/inner" "$E2E_ERR"

e2e_click $FIRST 54
e2e_check "the first tab is reached again" e2e_wait e2e_tab_light $FIRST
e2e_check "... with its folder" e2e_wait_same "$home" 15 82 1125 33
e2e_check "... and its title" e2e_wait e2e_titled "home — Dizad"
e2e_stop
