# Delete moves the file under the cursor to the trash of the home folder;
# Ctrl+Z brings it back where it was.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$HOME/docs"
mkdir -p "$dir"
echo keep >"$dir/a.txt"
e2e_start "$dir"
e2e_check "the folder is shown" e2e_wait e2e_titled "docs — Dizad"
e2e_check "the file is shown" e2e_wait e2e_drawn 15 80 270 74
e2e_key Right
e2e_key Delete
e2e_check "the file leaves the folder" e2e_wait test ! -e "$dir/a.txt"
e2e_check "the file is in the home trash" e2e_wait test -e "$HOME/.local/share/Trash/files/a.txt"
e2e_check "the trash knows where it came from" \
  grep -q "Path=$dir/a.txt" "$HOME/.local/share/Trash/info/a.txt.trashinfo"
e2e_key ctrl+z
e2e_check "Ctrl+Z brings it back" e2e_wait test -e "$dir/a.txt"
e2e_check "with its content" grep -qx keep "$dir/a.txt"
e2e_check "the trash lets go of it" test ! -e "$HOME/.local/share/Trash/files/a.txt"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
