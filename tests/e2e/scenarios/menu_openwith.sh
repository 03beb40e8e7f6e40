# A right click on a file slides in the side menu with the programs
# recommended for it and all that can open it ("Recent:" above "All:"), and a
# search field that takes the typing at once. Typing filters the programs
# (letter case aside); a click on one opens the file with it and closes the
# menu; Escape closes it too.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/docs"
mkdir -p "$dir"
printf 'hello\n' >"$dir/notes.txt"
e2e_default_app text/plain e2e-viewer
# A second program that takes text without being its default.
e2e_default_app text/x-log e2e-writer
sed -i -e 's|^MimeType=.*|MimeType=text/plain;text/x-log;|' -e 's|^Name=.*|Name=Writer Pad|' \
  "$XDG_DATA_HOME/applications/e2e-writer.desktop"
update-desktop-database -q "$XDG_DATA_HOME/applications"
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$dir"
e2e_check "the tile is shown" e2e_wait e2e_drawn 15 135 270 74

# The panel: the folder area's right 350 units; its list below the search field.
panel=(835 67 350 548)
list=(835 160 350 455)
closed=$(e2e_grab closed "${panel[@]}")
e2e_click 150 170 3
e2e_check "the side menu slides in" e2e_wait_differ "$closed" "${panel[@]}"
e2e_check "it lists the recommended programs" e2e_wait_grep 'Open With: Recent: .*Writer Pad' "$E2E_ERR"
e2e_check "and all programs" e2e_wait_grep 'Open With: All: .*e2e-viewer.*' "$E2E_ERR"
e2e_check "a program in both lists shows in both" grep -q 'Open With: All: .*Writer Pad' "$E2E_ERR"
e2e_settled "${list[@]}"
open=$(e2e_grab open "${list[@]}")

# Taller than the panel: the wheel glides the list and back.
e2e_wheel 1000 400 -1
e2e_check "the wheel glides the list up" e2e_wait_differ "$open" "${list[@]}"
e2e_settled "${list[@]}"
e2e_wheel 1000 400 1
e2e_move 500 400  # no entry lit under the pointer
e2e_check "and back down to where it was" e2e_wait_same "$open" "${list[@]}"

# The search field has the focus: typing filters, ignoring letter case.
e2e_focus
e2e_type "WRITER"
e2e_check "typing filters the programs" e2e_wait_grep '^Open With: Recent: Writer Pad$' "$E2E_ERR"
e2e_check "in both groups" grep -q '^Open With: All: Writer Pad$' "$E2E_ERR"
e2e_settled "${list[@]}"
e2e_grab filtered >/dev/null

# The first entry of "Recent:" (left of its arrow area) opens the file.
e2e_click 950 225
args=$(e2e_wait_launched e2e-writer) || e2e_fail "the program was not launched"
e2e_check "the program got the file" [ "$args" = "$dir/notes.txt" ]
e2e_check "the menu closes after the launch" e2e_wait_same "$closed" "${panel[@]}"

# Opened again, Escape closes it.
e2e_click 150 170 3
e2e_check "the menu opens again" e2e_wait_differ "$closed" "${panel[@]}"
e2e_key Escape
e2e_check "Escape closes it" e2e_wait_same "$closed" "${panel[@]}"

# A click outside the panel closes it as well.
e2e_click 150 170 3
e2e_check "the menu opens once more" e2e_wait_differ "$closed" "${panel[@]}"
e2e_click 500 500
e2e_check "a click outside closes it" e2e_wait_same "$closed" "${panel[@]}"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
