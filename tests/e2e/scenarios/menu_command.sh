# The arrow of a program in the side menu opens its command page: the
# program's name and path, fields for parameters, working folder and command,
# and Execute, which runs the program with the parameters (split as a shell
# splits words, never run by one) and the file, in the working folder. A name
# with spaces, quotes and parentheses arrives whole. The back button returns
# to the list; a program that does not exist is told in the notice area.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/my docs (2)"
mkdir -p "$dir"
name="it's a \"quoted\" (copy).txt"
printf 'hello\n' >"$dir/$name"
# The program records its working folder and its arguments, one per line.
marks=$E2E_DIR/marks
mkdir -p "$marks" "$E2E_DIR/bin" "$XDG_DATA_HOME/applications"
cat >"$E2E_DIR/bin/e2e-recorder" <<SCRIPT
#!/bin/sh
n="$marks/.\$\$"
{ printf 'cwd=%s\n' "\$PWD"; printf '%s\n' "\$@"; } >"\$n"
mv "\$n" "$marks/launch.\$\$"
SCRIPT
chmod +x "$E2E_DIR/bin/e2e-recorder"
cat >"$XDG_DATA_HOME/applications/e2e-recorder.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Recorder
Exec=$E2E_DIR/bin/e2e-recorder %F
MimeType=text/plain;
DESKTOP
update-desktop-database -q "$XDG_DATA_HOME/applications"
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$dir"
e2e_check "the tile is shown" e2e_wait e2e_drawn 15 135 270 74

panel=(835 67 350 548)
closed=$(e2e_grab closed "${panel[@]}")
open_list() {
  e2e_click 150 170 3
  e2e_wait_grep 'Side menu: Open With:' "$E2E_ERR" || return 1
  e2e_focus
  e2e_type "recorder"
  e2e_wait_grep '^Open With: Recent: Recorder$' "$E2E_ERR"
}
e2e_check "the list shows the recorder" open_list
list=$(e2e_grab list "${panel[@]}")

# The entry under the pointer lights up, and its arrow area at its right end.
e2e_move 950 225
e2e_check "the entry lights up under the pointer" e2e_wait_differ "$list" "${panel[@]}"
e2e_move 1155 225
e2e_settled 835 160 350 455
e2e_grab hover >/dev/null
e2e_click 1155 225
e2e_check "the arrow opens the command page" e2e_wait_grep 'Side menu: Execute > ' "$E2E_ERR"
e2e_settled 835 67 350 120
e2e_grab command >/dev/null

# The back button in the header returns to the list.
e2e_click 853 86
e2e_check "back returns to the list" e2e_wait_grep 'Side menu: back to Open With:' "$E2E_ERR"
e2e_check "the list shows again" e2e_wait_same --max-diff 60 "$list" "${panel[@]}"

# Parameters typed into their field; Execute runs the program.
e2e_click 1155 225
e2e_check "the command page again" e2e_wait \
  [ "$(e2e_count 'Side menu: Execute > ' "$E2E_ERR")" -ge 2 ]
e2e_click 1000 198
e2e_type "-x 'two words' \$HOME;ls"
e2e_grab typed >/dev/null
e2e_click 1112 330
launched() { ls "$marks"/launch.* >/dev/null 2>&1; }
e2e_check "the program ran" e2e_wait launched
expected=$(printf 'cwd=%s\n-x\ntwo words\n$HOME;ls\n%s\n' "$dir" "$dir/$name")
e2e_check "it got the words and the whole file name, in the file's folder" \
  [ "$(cat "$marks"/launch.*)" = "$expected" ]
e2e_check "the menu closes after the launch" e2e_wait_same "$closed" "${panel[@]}"

# A command that does not exist: the notice says so, the page stays.
e2e_check "the list once more" open_list
e2e_click 1155 225
e2e_check "and the command page" e2e_wait \
  [ "$(e2e_count 'Side menu: Execute > ' "$E2E_ERR")" -ge 3 ]
e2e_click 1000 282
e2e_key ctrl+a
e2e_type "no-such-program-x"
e2e_click 1112 330
e2e_check "the notice tells the program could not run" \
  e2e_wait_grep 'no-such-program-x could not be run' "$E2E_ERR"
e2e_check "nothing else ran" [ "$(ls "$marks" | wc -l)" -eq 1 ]
e2e_key Escape
e2e_check "Escape closes the menu" e2e_wait_same "$closed" "${panel[@]}"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
