# Files created, renamed and deleted on disk show in the open folder at once.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/live"
mkdir -p "$dir"
echo a >"$dir/alpha.txt"
e2e_start "$dir"
e2e_check "the first tile is shown" e2e_wait e2e_drawn 15 135 270 74
e2e_settled 0 67 1140 548
one=$(e2e_grab one 0 67 1140 548)

# A change shows within a second (more under a sanitizer, whose build is slower).
live=${E2E_LIVE_TIMEOUT:-1}
echo b >"$dir/beta.txt"
E2E_TIMEOUT=$live e2e_check "a created file shows" e2e_wait_differ "$one" 0 67 1140 548
two=$(e2e_grab two 0 67 1140 548)
mv "$dir/beta.txt" "$dir/beta.png"
E2E_TIMEOUT=$live e2e_check "a renamed file moves to its new group" \
  e2e_wait_differ "$two" 0 67 1140 548
rm "$dir/beta.png"
E2E_TIMEOUT=$live e2e_check "a deleted file leaves" e2e_wait_same "$one" 0 67 1140 548
e2e_stop
