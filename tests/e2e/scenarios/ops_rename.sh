# F2 opens the name editor on the item under the cursor with the name
# before its extension selected; typing replaces it and Enter renames the
# file on disk.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$HOME/docs"
mkdir -p "$dir"
echo report >"$dir/report.txt"
e2e_start "$dir"
e2e_check "the folder is shown" e2e_wait e2e_titled "docs — Dizad"
e2e_check "the file is shown" e2e_wait e2e_drawn 15 80 270 74
e2e_key Right
before=$(e2e_grab before)
e2e_key F2
e2e_check "the editor opens over the caption" e2e_wait_differ "$before" 15 80 270 74
e2e_grab editor >/dev/null
e2e_type "final"
e2e_key Return
e2e_check "the file is renamed on disk" e2e_wait test -e "$dir/final.txt"
e2e_check "the old name is gone" test ! -e "$dir/report.txt"
e2e_check "the content is the same" grep -qx report "$dir/final.txt"
e2e_key ctrl+z
e2e_check "Ctrl+Z renames it back" e2e_wait test -e "$dir/report.txt"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
