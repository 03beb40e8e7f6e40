# A right click on a file slides in the side menu: the programs recommended
# for the file and all that can open it, with their icons, and a search
# field that takes the typing. Typing filters the programs; a click on one
# opens the file with it and closes the menu; Escape closes it too.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/docs"
mkdir -p "$dir"
printf 'hello\n' >"$dir/notes.txt"
e2e_default_app text/plain e2e-viewer
# A second program that takes text, not the default one.
e2e_default_app text/x-log e2e-writer
sed -i 's|^MimeType=.*|MimeType=text/plain;text/x-log;|' "$XDG_DATA_HOME/applications/e2e-writer.desktop"
sed -i 's|^Name=e2e-writer|Name=Writer Pad|' "$XDG_DATA_HOME/applications/e2e-writer.desktop"
update-desktop-database -q "$XDG_DATA_HOME/applications"
e2e_start "$dir"
e2e_check "the tile is shown" e2e_wait e2e_drawn 15 135 270 74

panel=(835 67 350 548)
closed=$(e2e_grab closed "${panel[@]}")
e2e_click 150 170 3
e2e_check "the side menu slides in" e2e_wait_differ "$closed" "${panel[@]}"
e2e_settled "${panel[@]}"
open=$(e2e_grab open)
e2e_log "screenshot: $open"
