# A double click on a text file opens it with the desktop's default
# application for its type; a double click on a program never runs it.
source "$(dirname "$0")/../lib.sh"
e2e_begin
e2e_default_app text/plain
dir="$E2E_DIR/fixtures/docs"
mkdir -p "$dir"
echo hello >"$dir/read me (1).txt"
e2e_start "$dir"
e2e_check "the tile is shown" e2e_wait e2e_drawn 15 135 270 74
e2e_double_click 150 170
args=$(e2e_wait_launched) || e2e_fail "the default application was not launched"
e2e_check "launched with the file's path" test "$args" = "$dir/read me (1).txt"
e2e_check "launched once" test "$(e2e_launches)" -eq 1
e2e_check "dizad keeps running" e2e_alive
e2e_stop

# A program: a double click leaves it alone.
rm "$dir/read me (1).txt"
printf '#!/bin/sh\ntouch "%s/ran"\n' "$dir" >"$dir/tool"
chmod +x "$dir/tool"
e2e_start "$dir"
e2e_check "the tile is shown" e2e_wait e2e_drawn 15 135 270 74
e2e_double_click 150 170
e2e_click 1146 500
E2E_TIMEOUT=2 e2e_not e2e_wait_file "$dir/ran"
e2e_check "the program did not run" test ! -e "$dir/ran"
e2e_stop
