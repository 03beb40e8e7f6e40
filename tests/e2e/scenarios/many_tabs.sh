# 150 folders opened from the command line, one tab each: the process keeps a
# bounded number of threads, and a file created in the first and in the last
# folder shows in each when its tab is shown. Tabs are switched with the test
# hook (DIZAD_TEST_HOOKS=1: Ctrl+F12 next tab, Ctrl+Shift+F12 previous tab).
source "$(dirname "$0")/../lib.sh"
e2e_begin
paths=()
for i in $(seq -f '%03g' 0 149); do
  dir="$E2E_DIR/fixtures/tabs/t$i"
  mkdir -p "$dir"
  echo "$i" >"$dir/notes-$i.txt"
  echo "$i" >"$dir/report-$i.md"
  paths+=("$dir")
done
first="${paths[0]}"
last="${paths[149]}"
E2E_ENV=(DIZAD_TEST_HOOKS=1)
e2e_start "${paths[@]}"
e2e_check "the first tab shows its folder" e2e_wait e2e_drawn 15 135 270 74

# Every tab has listed its folder; what stays is a few threads, however many
# tabs there are (a listing's thread ends a few seconds after it).
threads() { ls "/proc/$E2E_PID/task" | wc -l; }
few_threads() { [ "$(threads)" -le 32 ]; }
e2e_wait few_threads || true
e2e_log "threads with 150 tabs: $(threads)"
e2e_check "at most 32 threads with 150 tabs" few_threads

# The last tab (previous of the first), as it is before the change.
e2e_focus
e2e_key ctrl+shift+F12
e2e_check "the last tab shows its folder" e2e_wait e2e_drawn 15 135 270 74
e2e_settled 0 67 1140 548
last_before=$(e2e_grab last_before 0 67 1140 548)
e2e_key ctrl+F12
e2e_settled 0 67 1140 548
first_before=$(e2e_grab first_before 0 67 1140 548)
e2e_check "switching tabs shows another folder" e2e_differs "$first_before" "$last_before"

echo new >"$first/added-first.txt"
echo new >"$last/added-last.txt"
e2e_check "the file created in the first folder shows in its tab" \
  e2e_wait_differ "$first_before" 0 67 1140 548
e2e_key ctrl+shift+F12
e2e_check "the file created in the last folder shows when its tab is shown" \
  e2e_wait_differ "$last_before" 0 67 1140 548
e2e_settled 0 67 1140 548
e2e_check "and stays" e2e_differs "$last_before" "$(e2e_grab last_after 0 67 1140 548)"
e2e_stop
