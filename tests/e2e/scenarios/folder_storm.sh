# Another program creates 20,000 files in the shown folder, more changes
# than the kernel's queue holds: the window keeps answering and ends showing
# what a fresh start on the folder shows (the group header with its count
# and size).
source "$(dirname "$0")/../lib.sh"
E2E_TIMEOUT=${E2E_TIMEOUT:-60}
e2e_begin
dir="$E2E_DIR/fixtures/storm"
mkdir -p "$dir"
echo seed >"$dir/seed.txt"
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$dir"
e2e_check "the first tile is shown" e2e_wait e2e_drawn 15 135 270 74
e2e_settled 0 67 1140 548

python3 - "$dir" <<'PY'
import os, sys
d = sys.argv[1]
for i in range(20000):
    open(os.path.join(d, "storm %05d.txt" % i), "w").close()
PY
e2e_check "the window goes on" e2e_alive
e2e_settled 0 67 1140 548
live=$(e2e_grab live 0 67 1140 120)
e2e_stop

e2e_start "$dir"
e2e_check "a fresh start shows the folder" e2e_wait e2e_drawn 15 135 270 74
e2e_settled 0 67 1140 548
e2e_check "the live view ended as a fresh start shows the folder" \
  e2e_wait_same "$live" 0 67 1140 120
e2e_stop
