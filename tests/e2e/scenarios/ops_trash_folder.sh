# The trash opens as a folder: "dizad trash:///" lists what was trashed.
source "$(dirname "$0")/../lib.sh"
e2e_begin
mkdir -p "$HOME/docs"
echo gone >"$HOME/docs/gone.txt"
gio trash "$HOME/docs/gone.txt"
e2e_check "the file is in the trash" test -e "$HOME/.local/share/Trash/files/gone.txt"
e2e_start "trash:///"
e2e_check "the trash's item is shown" e2e_wait e2e_drawn 15 80 270 74
e2e_grab trash >/dev/null
e2e_check "dizad keeps running" e2e_alive
e2e_stop
