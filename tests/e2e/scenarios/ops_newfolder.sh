# Ctrl+Shift+N makes "New Folder" and opens its name for editing; typing a
# name and Enter names it.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$HOME/docs"
mkdir -p "$dir"
echo x >"$dir/a.txt"
e2e_start "$dir"
e2e_check "the folder is shown" e2e_wait e2e_titled "docs — Dizad"
e2e_check "the file is shown" e2e_wait e2e_drawn 15 80 270 74
e2e_key ctrl+shift+n
e2e_check "the folder is made" e2e_wait test -d "$dir/New Folder"
e2e_check "its card is shown" e2e_wait e2e_drawn 15 80 270 143
e2e_grab editor >/dev/null
e2e_type "Taxes"
e2e_key Return
e2e_check "Enter names it" e2e_wait test -d "$dir/Taxes"
e2e_check "no New Folder is left" test ! -e "$dir/New Folder"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
