# Started from "/" or /tmp, as a launcher or a terminal elsewhere starts it,
# Dizad finds its skin beside the program and shows the skinned window. With
# its data missing it still opens, says why once, and keeps running.
source "$(dirname "$0")/../lib.sh"
e2e_begin
mkdir "$E2E_DIR/fixtures/photos"

E2E_CWD=/ e2e_start "$E2E_DIR/fixtures/photos"
e2e_check "the title names the folder" e2e_wait e2e_titled "photos — Dizad"
shot=$(e2e_grab from-root)
bar=$(e2e_colours "$shot" 5 5 172 28)
e2e_check "started from /, the tab bar shows the word mark ($bar colours)" test "$bar" -ge 8
e2e_check "no complaint about the data" e2e_not grep -q "data files" "$E2E_ERR"
e2e_stop

E2E_ENV=(DIZAD_DATA_DIR="$E2E_DIR/nowhere")
E2E_CWD=/tmp e2e_start "$E2E_DIR/fixtures/photos"
E2E_ENV=()
e2e_check "without its data the window opens all the same" e2e_alive
e2e_check "one line says the data is missing and where it looked" \
  test "$(grep -c "data files.*$E2E_DIR/nowhere" "$E2E_ERR")" -eq 1
bare=$(e2e_grab no-data)
e2e_check "... and the window shows it (a notice card)" \
  test "$(e2e_colours "$bare" 775 400 400 200)" -ge 4
e2e_stop
