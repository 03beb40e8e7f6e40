# Going with the keys: Enter on a sub-folder opens it, Backspace comes back,
# Alt+Up goes to the parent, Alt+Home goes home, and the mouse's back button
# and Alt+Left still step through the history.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/docs"
mkdir -p "$dir/inner"
echo x >"$dir/inner/deep.txt"
echo n >"$dir/notes.txt"
e2e_start "$dir"
e2e_check "the folder is shown" e2e_wait e2e_titled "docs — Dizad"
e2e_check "the folder card is shown" e2e_wait e2e_drawn 15 135 270 143

e2e_key Right
e2e_key Return
e2e_check "Enter on the folder opens it" e2e_wait e2e_titled "inner — Dizad"
e2e_key BackSpace
e2e_check "Backspace goes to the parent" e2e_wait e2e_titled "docs — Dizad"
e2e_key alt+Up
e2e_check "Alt+Up goes to the parent" e2e_wait e2e_titled "fixtures — Dizad"
e2e_key alt+Left
e2e_check "Alt+Left steps back" e2e_wait e2e_titled "docs — Dizad"
e2e_key alt+Right
e2e_check "Alt+Right steps forward" e2e_wait e2e_titled "fixtures — Dizad"
e2e_click 600 400 8
e2e_check "the back button steps back" e2e_wait e2e_titled "docs — Dizad"
e2e_key alt+Home
e2e_check "Alt+Home goes home" e2e_wait e2e_titled "$(basename "$HOME") — Dizad"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
