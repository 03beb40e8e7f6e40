# A right click offers the file actions above the programs. "Copy Path" puts
# the file's full path on the clipboard; a right click on the folder's
# background opens the folder's own menu, whose "Open Terminal Here" starts the
# desktop's terminal ($TERMINAL) in the folder; "Properties" of a folder counts
# what it holds in the background and shows it.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/my work (1)"
mkdir -p "$dir/tree/a/b"
printf 'hello\n' >"$dir/notes.txt"
head -c 1000 /dev/zero >"$dir/tree/one.bin"
head -c 2000 /dev/zero >"$dir/tree/a/two.bin"
head -c 3000 /dev/zero >"$dir/tree/a/b/three.bin"
# The terminal double writes the folder it was started in.
mkdir -p "$E2E_DIR/bin"
cat >"$E2E_DIR/bin/e2e-term" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$PWD" >"$E2E_DIR/term.tmp"
mv "$E2E_DIR/term.tmp" "$E2E_DIR/term.cwd"
SCRIPT
chmod +x "$E2E_DIR/bin/e2e-term"
E2E_ENV=(DIZAD_LOG_STDERR=1 "TERMINAL=$E2E_DIR/bin/e2e-term")
e2e_start "$dir"
e2e_check "the items are shown" e2e_wait e2e_drawn 15 366 270 70

panel=(835 67 350 548)
list=(835 160 350 455)
# The pointer rests below the groups, where it lights nothing.
rest() { e2e_move 600 600; }
rest
e2e_settled "${panel[@]}"
closed=$(e2e_grab closed "${panel[@]}")
# The action rows lie below the search field, 35 units apart: the n-th at
# y = 211 + 35 n.
row() { echo $((211 + 35 * $1)); }

# Copy Path on the file: its full path is the clipboard's text.
e2e_click 150 400 3
e2e_check "the file's actions show above the programs" e2e_wait_grep \
  '^File actions: Open, Cut, Copy, Rename, Move to Trash, Delete, Copy Path, Open Terminal Here, Properties$' "$E2E_ERR"
e2e_settled "${list[@]}"
e2e_grab file_menu "${panel[@]}" >/dev/null
e2e_move 1000 "$(row 6)"
e2e_settled "${list[@]}"
e2e_grab hover "${panel[@]}" >/dev/null
e2e_click 1000 "$(row 6)"
e2e_check "Copy Path ran" e2e_wait_grep '^File action: Copy Path \(1 item' "$E2E_ERR"
clipboard() { [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$dir/notes.txt" ]; }
e2e_check "the clipboard holds the file's path" e2e_wait clipboard
# A path on the clipboard is a file to paste; the checks below expect none.
printf 'text' | xclip -selection clipboard
rest
e2e_check "the menu closes after the action" e2e_wait_same "$closed" "${panel[@]}"

# The folder's background: its own menu; the terminal starts in the folder.
e2e_click 600 550 3
e2e_check "the background opens the folder's menu" e2e_wait_grep \
  '^File actions: New Folder, Open Terminal Here, Copy Path, Properties$' "$E2E_ERR"
e2e_settled "${list[@]}"
e2e_grab folder_menu "${panel[@]}" >/dev/null
e2e_click 1000 "$(row 1)"
e2e_check "the terminal was started" e2e_wait_file "$E2E_DIR/term.cwd"
e2e_check "in the shown folder" [ "$(cat "$E2E_DIR/term.cwd")" = "$dir" ]
rest
e2e_check "the menu closes" e2e_wait_same "$closed" "${panel[@]}"

# Properties of a folder: counted in the background, shown when done.
e2e_click 150 200 3
e2e_check "the folder's actions" e2e_wait_grep '^File actions: Open, .*, Properties$' "$E2E_ERR"
e2e_settled "${list[@]}"
e2e_click 1000 "$(row 8)"
e2e_check "the properties page opens" e2e_wait_grep 'Side menu: Properties' "$E2E_ERR"
e2e_check "it counts the folder" e2e_wait_grep \
  '^Properties: Contents: 3 files, 2 folders, 5.86 KB \(6,000 bytes\)$' "$E2E_ERR"
e2e_settled "${panel[@]}"
props=$(e2e_grab properties "${panel[@]}")
e2e_check "the page shows it" e2e_differs "$closed" "$props" "${panel[@]}"
# The back button returns to the folder's menu; Escape closes it.
e2e_click 853 86
e2e_check "back returns to the menu" e2e_wait_grep 'Side menu: back to Open With:' "$E2E_ERR"
e2e_key Escape
rest
e2e_check "Escape closes it" e2e_wait_same "$closed" "${panel[@]}"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
