# Installed into a prefix, Dizad runs from anywhere with its skin and the
# module it reads audio files' tags with, its desktop entry validates and
# names it the folder handler, and uninstalling removes every file the
# install put there.
source "$(dirname "$0")/../lib.sh"
e2e_begin
prefix=$E2E_DIR/prefix
mkdir "$E2E_DIR/fixtures/docs"
# A short WAV file: its rows (length, sample rate) come through the module.
python3 -c '
import struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(struct.pack("<h", 0) * 8000)
' "$E2E_DIR/fixtures/docs/tone.wav"

cmake --install "$E2E_BINARY" --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 ||
  e2e_fail "cmake --install failed: $(cat "$E2E_DIR/install.log")"
for file in bin/dizad share/dizad/Data/Theme/ThemeData.dez share/dizad/Data/FileTypes.dez \
  share/applications/dizad.desktop share/icons/hicolor/scalable/apps/dizad.svg \
  share/man/man1/dizad.1 lib/dizad/dizad-audiotags.so; do
  e2e_check "installed: $file" test -e "$prefix/$file"
done
entry=$prefix/share/applications/dizad.desktop
e2e_check "the desktop entry validates" desktop-file-validate "$entry"
e2e_check "... handles folders" grep -qx 'MimeType=inode/directory;' "$entry"
e2e_check "... opens what it is given" grep -qx 'Exec=dizad %U' "$entry"
e2e_check "... offers a new window" grep -qx 'Exec=dizad --new-window' "$entry"
e2e_check "the icon is a picture" e2e_probe colours "$prefix/share/icons/hicolor/scalable/apps/dizad.svg"
e2e_check "the installed program knows its version" \
  grep -q '^dizad [0-9]' <("$prefix/bin/dizad" --version)

DIZAD=$prefix/bin/dizad E2E_CWD=/tmp e2e_start "$E2E_DIR/fixtures/docs"
e2e_check "the installed program shows its folder" e2e_wait e2e_titled "docs — Dizad"
shot=$(e2e_grab installed)
bar=$(e2e_colours "$shot" 5 5 172 28)
e2e_check "run from /tmp, it finds its skin ($bar colours in the word mark)" test "$bar" -ge 8
e2e_check "no complaint about the data" e2e_not grep -q "data files" "$E2E_ERR"
module_loaded() { grep -q "$prefix/lib/dizad/dizad-audiotags.so" "/proc/$E2E_PID/maps"; }
e2e_check "the audio file's rows come through the installed module" e2e_wait module_loaded
e2e_check "... which it could load" e2e_not grep -q "audio tags cannot be read" "$E2E_ERR"
e2e_stop

(cd "$E2E_BINARY" && cmake -P "$E2E_SOURCE/desktop/uninstall.cmake") >"$E2E_DIR/uninstall.log" 2>&1 ||
  e2e_fail "uninstall failed: $(cat "$E2E_DIR/uninstall.log")"
left=$(find "$prefix" -type f -o -type l)
e2e_check "uninstalling leaves no file behind ($left)" test -z "$left"
e2e_check "... nor the data folder" test ! -e "$prefix/share/dizad"
e2e_check "... nor the module folder" test ! -e "$prefix/lib/dizad"
