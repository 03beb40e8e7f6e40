# A double click on a file that no application opens shows a notice at the
# bottom right of the folder area, naming the file; a click on the notice
# dismisses it, and left alone it goes by itself after a few seconds. The
# same message again counts on the card instead of stacking a copy.
source "$(dirname "$0")/../lib.sh"
e2e_begin
dir="$E2E_DIR/fixtures/odd"
mkdir -p "$dir"
# Binary content of a type nothing is registered for.
printf '\x00\x01\x02\x03binary' >"$dir/photo.xyz"
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start "$dir"
e2e_check "the tile is shown" e2e_wait e2e_drawn 15 135 270 74

# The notice area: the bottom right of the folder area, above the path bar.
area=(760 400 425 215)
above=(760 400 425 140)
before=$(e2e_grab before "${area[@]}")

e2e_double_click 150 170
e2e_check "a notice appears" e2e_wait_differ "$before" "${area[@]}"
e2e_check "it names the file" e2e_wait_grep 'No application is set to open "photo.xyz"' "$E2E_ERR"
e2e_settled "${area[@]}"
shown=$(e2e_grab shown "${area[@]}")
e2e_check "one card, nothing stacked above it" e2e_same "$before" "$shown" "${above[@]}"

# The same message again: counted on the card, not stacked.
e2e_double_click 150 170
e2e_check "the card shows the count" e2e_wait_differ "$shown" "${area[@]}"
e2e_settled "${area[@]}"
e2e_grab counted "${area[@]}" >/dev/null
e2e_check "still one card" e2e_same "$before" "$E2E_DIR/counted.png" "${above[@]}"

e2e_click 965 578
e2e_check "a click on the notice dismisses it" e2e_wait_same "$before" "${area[@]}"

# Left alone (the pointer away from it), it goes by itself.
e2e_double_click 150 170
e2e_check "the notice shows again" e2e_wait_differ "$before" "${area[@]}"
e2e_move 150 170
e2e_check "and goes after a few seconds" e2e_wait_same "$before" "${area[@]}"
e2e_check "dizad keeps running" e2e_alive
e2e_stop

# Paths on the command line that cannot be opened: besides the line on
# standard error, the window says so from the start, one card each.
E2E_ENV=()
e2e_start "$dir" "$E2E_DIR/no such folder" "$dir/photo.xyz/inner"
e2e_check "the line on standard error" \
  e2e_wait_grep "^dizad: cannot open \".*no such folder\": No such file or directory" "$E2E_ERR"
e2e_check "two notices at start" e2e_wait_differ "$before" "${area[@]}"
e2e_settled "${area[@]}"
e2e_grab startup >/dev/null
e2e_check "stacked one above the other" e2e_differs "$before" "$E2E_DIR/startup.png" "${above[@]}"
e2e_stop
