# "Show in folder" from another program (org.freedesktop.FileManager1 on the
# session bus): the file's folder shows with the file selected; a file in
# another folder opens that folder in a tab of its own.
source "$(dirname "$0")/../lib.sh"
e2e_begin
docs=$E2E_DIR/fixtures/docs
mkdir -p "$docs" "$E2E_DIR/fixtures/other"
for name in alpha beta gamma delta; do echo "$name" >"$docs/$name.txt"; done
echo x >"$E2E_DIR/fixtures/other/report.txt"

e2e_start "$docs"
e2e_check "the folder shows" e2e_wait e2e_titled "docs — Dizad"
owned() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.FileManager1 | grep -q true
}
e2e_check "Dizad answers as the file manager" e2e_wait owned

# The folder as it rests, icons and all, before anything is selected.
before=$(e2e_grab before 0 67 1146 548)
while E2E_TIMEOUT=1 e2e_wait_differ "$before" 0 67 1146 548; do
  before=$(e2e_grab before 0 67 1146 548)
done

show() {
  gdbus call --session --dest org.freedesktop.FileManager1 \
    --object-path /org/freedesktop/FileManager1 \
    --method org.freedesktop.FileManager1.ShowItems "['$1']" "" >/dev/null
}
show "file://$docs/gamma.txt"
e2e_check "the file shows selected" e2e_wait_differ "$before" 0 67 1146 548
e2e_grab selected >/dev/null
e2e_check "in the tab that already showed its folder" e2e_tab_dark 261

show "file://$E2E_DIR/fixtures/other/report.txt"
e2e_check "a file elsewhere opens its folder" e2e_wait e2e_titled "other — Dizad"
e2e_check "in a tab of its own, shown" e2e_wait e2e_tab_light 261
e2e_grab other >/dev/null
e2e_stop
