# The default-application double of the harness: registered for text/plain
# in the private XDG folders, "gio open" on a text file launches it with the
# file's path, which a later scenario relies on when Dizad opens a file.
source "$(dirname "$0")/../lib.sh"
e2e_begin
e2e_default_app text/plain

file="$E2E_DIR/fixtures/notes 1.txt"
echo hello >"$file"
e2e_check "gio sees the double as the default for text/plain" \
  bash -c 'gio mime text/plain | head -n 1 | grep -q e2e-viewer.desktop'
e2e_check "not launched before" test "$(e2e_launches)" -eq 0
gio open "$file"
args=$(e2e_wait_launched) || e2e_fail "the double was not launched"
e2e_check "launched once with the file's path" test "$args" = "$file"
