# A file dragged onto a sub-folder's card with the mouse (press, move in
# steps, release) is moved into it: same file system, no key held.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/drag"
mkdir -p "$dir/box"
head -c 5000 /dev/urandom >"$dir/note.bin"
cp "$dir/note.bin" "$E2E_DIR/original.bin"
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$dir"
# The folder's card first (15 135, 270 x 141), the file's tile in the
# group below it (15 366, 270 x 74).
e2e_check "the items are shown" e2e_wait e2e_drawn 15 366 270 74
e2e_settled 0 67 1185 548
e2e_drag 150 400 150 210
e2e_check "the file is moved into the folder" \
  e2e_wait cmp -s "$E2E_DIR/original.bin" "$dir/box/note.bin"
e2e_check "and is gone from where it was" e2e_wait e2e_not test -e "$dir/note.bin"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
