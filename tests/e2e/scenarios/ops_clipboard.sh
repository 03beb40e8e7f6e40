# Ctrl+C on a file, another folder (Ctrl+L, its path, Return), Ctrl+V: the
# copy is there with the same bytes, and the clipboard holds what other
# programs read. Ctrl+X then Ctrl+V moves. Files another program put on the
# clipboard as a URI list paste in.
source "$(dirname "$0")/../lib.sh"
e2e_begin
src="$E2E_DIR/fixtures/src"
dst="$E2E_DIR/fixtures/dst"
far="$E2E_DIR/fixtures/far"
mkdir -p "$src" "$dst" "$far"
head -c 300000 /dev/urandom >"$src/report.bin"
printf 'from elsewhere\n' >"$far/other file.txt"
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$src"
shown() { [ "$(grep '^path bar: ' "$E2E_ERR" | tail -1)" = "path bar: $1" ]; }
go() {
  e2e_key ctrl+l
  e2e_key ctrl+a
  e2e_type "$1"
  e2e_key Return
  e2e_check "the folder $(basename "$1") is shown" e2e_wait shown "$1"
}
clip() { xclip -selection clipboard -o -t "$1" 2>/dev/null; }
clip_is() { [ "$(clip "$1")" = "$2" ]; }
e2e_check "the tile is shown" e2e_wait e2e_drawn 15 135 270 74

e2e_click 150 170
e2e_key ctrl+c
e2e_check "the clipboard holds the file as a copy" \
  e2e_wait clip_is x-special/gnome-copied-files "$(printf 'copy\nfile://%s/report.bin' "$src")"
e2e_check "and its path as text" e2e_wait clip_is UTF8_STRING "$src/report.bin"

go "$dst"
e2e_key ctrl+v
e2e_check "the copy is written" e2e_wait cmp -s "$src/report.bin" "$dst/report.bin"
e2e_check "the original stays" test -f "$src/report.bin"

# Cut in the target, paste into a third folder: moved.
e2e_check "the copy shows" e2e_wait e2e_drawn 15 135 270 74
e2e_click 150 170
e2e_key ctrl+x
e2e_check "the clipboard holds it as cut" \
  e2e_wait clip_is x-special/gnome-copied-files "$(printf 'cut\nfile://%s/report.bin' "$dst")"
go "$far"
e2e_key ctrl+v
e2e_check "the file is moved" e2e_wait cmp -s "$src/report.bin" "$far/report.bin"
e2e_check "and gone from where it was" e2e_wait e2e_not test -e "$dst/report.bin"

# Another program's URI list (a name with a space, percent-encoded).
printf 'file://%s/other%%20file.txt\r\n' "$far" | xclip -selection clipboard -t text/uri-list -i
go "$dst"
e2e_key ctrl+v
e2e_check "the file another program put there is copied" \
  e2e_wait cmp -s "$far/other file.txt" "$dst/other file.txt"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
