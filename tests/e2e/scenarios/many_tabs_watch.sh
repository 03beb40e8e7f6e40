# 150 folders opened from the command line are watched through one inotify
# instance of the program's own (GIO's volume monitor keeps one more for the
# drives), where each folder used to hold one and the later ones silently
# got none at the kernel's limit of 128.
source "$(dirname "$0")/../lib.sh"
E2E_TIMEOUT=${E2E_TIMEOUT:-60}
e2e_begin
args=()
for i in $(seq 1 150); do
  mkdir -p "$E2E_DIR/fixtures/tab$i"
  args+=("$E2E_DIR/fixtures/tab$i")
done
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "${args[@]}"
e2e_settled 0 0 1185 654

inotify_instances() {
  local n=0 f
  for f in /proc/"$E2E_PID"/fd/*; do
    [ "$(readlink "$f" 2>/dev/null)" = "anon_inode:inotify" ] && n=$((n + 1))
  done
  echo "$n"
}
n=$(inotify_instances)
e2e_log "inotify instances: $n, threads: $(ls /proc/"$E2E_PID"/task | wc -l)"
e2e_check "at most two inotify instances (ours and GIO's)" [ "$n" -le 2 ]
e2e_check "no folder was refused its watch" e2e_not grep -q "will not update live" "$E2E_ERR"
e2e_check "the window goes on" e2e_alive
e2e_stop
