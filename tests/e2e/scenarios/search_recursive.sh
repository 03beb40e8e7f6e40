# Enter in the search field searches below the shown folder: a new tab
# "Search... zeb" lists the matches from every sub-folder, each tile naming
# its folder. A double click on a file result opens it with its default
# application; on a folder result the tab goes into that folder.
source "$(dirname "$0")/../lib.sh"
e2e_begin
e2e_default_app text/plain
dir="$E2E_DIR/fixtures/proj"
mkdir -p "$dir/a/b" "$dir/zebra stuff" "$dir/docs"
echo hello >"$dir/a/b/zebra.txt"
echo x >"$dir/apple.txt"
echo x >"$dir/docs/notes.txt"
echo x >"$dir/zebra stuff/inside.txt"
e2e_start "$dir"
e2e_check "the folder is shown" e2e_wait e2e_drawn 15 135 270 74
e2e_check "titled by the folder" e2e_wait e2e_titled "proj — Dizad"

e2e_focus
e2e_key ctrl+f
e2e_check "the search field shows" e2e_wait e2e_drawn 945 79 200 30
e2e_type "zeb"
e2e_key Return
e2e_check "a search tab opens" e2e_wait e2e_titled "Search... zeb — Dizad"
# The folder found in the searched folder itself comes first, the file from
# a/b in the group below it.
e2e_check "the folder result shows" e2e_wait e2e_drawn 15 135 270 74
e2e_check "the file result shows" e2e_wait e2e_drawn 15 297 270 74
e2e_settled 0 67 1150 400 || e2e_fail "the results keep changing"
e2e_grab results >/dev/null

e2e_double_click 150 320
args=$(e2e_wait_launched) || e2e_fail "the default application was not launched"
e2e_check "the file opened by its path" test "$args" = "$dir/a/b/zebra.txt"

e2e_double_click 150 160
e2e_check "the folder result opens in the tab" e2e_wait e2e_titled "zebra stuff — Dizad"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
