# Typing a name's first letters puts the cursor on it: "zeb" finds
# "zebra.txt" among others starting with "z", the typed text shows in a
# small label at the folder's bottom left until a pause, and Enter opens
# the file with its default application.
source "$(dirname "$0")/../lib.sh"
e2e_begin
e2e_default_app text/plain
dir="$E2E_DIR/fixtures/docs"
mkdir -p "$dir"
for name in apple zany zebra zulu; do echo "$name" >"$dir/$name.txt"; done
e2e_start "$dir"

# apple zany zebra zulu: one row of tiles.
ZEBRA="585 135 270 74" ZANY="300 135 270 74" LABEL="15 560 400 50"
e2e_check "the tiles are shown" e2e_wait e2e_drawn $ZEBRA
e2e_settled 0 67 1185 548
e2e_move 1146 600
rest=$(e2e_grab rest 0 67 1185 548)

e2e_type "zeb"
e2e_check "the cursor is on zebra.txt" e2e_wait_differ "$rest" $ZEBRA
e2e_check "... not on zany.txt, the first z" e2e_wait_same "$rest" $ZANY
e2e_check "the label shows the typed text" e2e_wait_differ "$rest" $LABEL
e2e_grab typed >/dev/null
e2e_key Return
args=$(e2e_wait_launched) || e2e_fail "the default application was not launched"
e2e_check "zebra.txt is opened" test "$args" = "$dir/zebra.txt"
e2e_check "the label goes after a pause" e2e_wait_same "$rest" $LABEL
e2e_check "dizad keeps running" e2e_alive
e2e_stop
