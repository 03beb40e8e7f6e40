# Shell library of the end-to-end scenarios: a private X server, session bus
# and home, the program started on them, input at window coordinates and
# waits on conditions with a deadline. Source it from a scenario; see
# README.md beside it for the functions and an example.
#
# Set by CTest (tests/e2e/CMakeLists.txt): DIZAD (the program), E2E_PROBE
# (the screen probe), DIZAD_SOURCE_DIR, DIZAD_BINARY_DIR, E2E_NAME.
# May be set by a scenario before e2e_begin:
#   E2E_TIMEOUT  deadline of every wait in seconds (default 20; generous,
#                because tests also run on a busy machine and under
#                sanitizers)
#   E2E_SCALE    the program's QT_SCALE_FACTOR (default 1); coordinates stay
#                logical
#   E2E_SCREEN   the X screen, WxHxDEPTH (default 1600x1000x24)
#   E2E_KEEP=1   keep the scratch folder after the run
#   E2E_CWD      the working directory e2e_start starts dizad in (default
#                the repository root)
#
# Synchronisation is always a condition polled every 50 ms until a deadline,
# never a fixed sleep.

set -euo pipefail

: "${DIZAD:?DIZAD must name the dizad program}"
: "${E2E_PROBE:?E2E_PROBE must name the e2e_probe program}"
E2E_SOURCE=${DIZAD_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
E2E_BINARY=${DIZAD_BINARY_DIR:-$E2E_SOURCE/build}
E2E_NAME=${E2E_NAME:-$(basename "$0" .sh)}
E2E_TIMEOUT=${E2E_TIMEOUT:-20}
E2E_SCALE=${E2E_SCALE:-1}
E2E_SCREEN=${E2E_SCREEN:-1600x1000x24}

E2E_DIR=""         # scratch folder of this run (fixtures, logs, screenshots)
E2E_XVFB_PID=""
E2E_BUS_PID=""
E2E_PID=""         # the running dizad
E2E_WID=""         # its X window
E2E_OUT=""         # its standard output, a file
E2E_ERR=""         # its standard error, a file
E2E_STATUS=""      # exit status of the last dizad that ended

# --- messages ------------------------------------------------------------------

e2e_log() { echo "[$E2E_NAME] $*" >&2; }

# e2e_fail MESSAGE: ends the scenario as failed.
e2e_fail() {
  e2e_log "FAIL: $*"
  exit 1
}

# e2e_check DESCRIPTION COMMAND...: fails unless COMMAND succeeds.
e2e_check() {
  local what=$1
  shift
  if ! "$@"; then e2e_fail "$what"; fi
  e2e_log "ok: $what"
}

# e2e_not COMMAND...: true when COMMAND fails (for e2e_check).
e2e_not() { ! "$@"; }

# --- waits ---------------------------------------------------------------------

# e2e_wait [-t SECONDS] COMMAND...: runs COMMAND every 50 ms until it
# succeeds (status 0) or the deadline passes (status 1).
e2e_wait() {
  local seconds=$E2E_TIMEOUT
  if [ "${1:-}" = -t ]; then
    seconds=$2
    shift 2
  fi
  local deadline
  deadline=$(e2e_now_ms)
  deadline=$((deadline + ${seconds%.*} * 1000))
  while ! "$@"; do
    if [ "$(e2e_now_ms)" -ge "$deadline" ]; then return 1; fi
    sleep 0.05
  done
}

e2e_now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((t / 1000))
}

# e2e_wait_file PATH: until PATH exists.
e2e_wait_file() { e2e_wait test -e "$1"; }

# e2e_wait_grep PATTERN FILE: until a line of FILE matches the extended
# regular expression PATTERN.
e2e_wait_grep() { e2e_wait grep -qE -- "$1" "$2"; }

# e2e_count FIXED_TEXT FILE: prints how many lines of FILE contain the text.
e2e_count() { grep -cF -- "$1" "$2" || true; }

# --- the session ---------------------------------------------------------------

# e2e_begin: makes the scratch folder with a private HOME and XDG folders,
# starts Xvfb on a free display (the server picks it: runs in parallel with
# other tests) and a private session bus, and arranges that everything is
# ended when the scenario exits.
e2e_begin() {
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/dizad-e2e-$E2E_NAME.XXXXXX")
  trap e2e_end EXIT
  export HOME=$E2E_DIR/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
  export XDG_CACHE_HOME=$HOME/.cache XDG_STATE_HOME=$HOME/.local/state
  export XDG_RUNTIME_DIR=$E2E_DIR/runtime
  export XDG_DATA_DIRS=${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
  export XDG_CONFIG_DIRS=${XDG_CONFIG_DIRS:-/etc/xdg}
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" \
    "$XDG_RUNTIME_DIR" "$E2E_DIR/fixtures"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Nothing of the caller's desktop session reaches the program.
  unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER XDG_CURRENT_DESKTOP XDG_SESSION_TYPE \
    WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
    DIZAD_CALLER_DIR
  export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb

  # -displayfd: the server takes the first free display itself and writes
  # its number when it is ready for clients.
  Xvfb -displayfd 3 -screen 0 "$E2E_SCREEN" -nolisten tcp -br -noreset \
    3>"$E2E_DIR/display" 2>"$E2E_DIR/xvfb.log" &
  E2E_XVFB_PID=$!
  e2e_wait grep -q '[0-9]' "$E2E_DIR/display" || e2e_fail "Xvfb did not start: $(cat "$E2E_DIR/xvfb.log")"
  DISPLAY=:$(tr -dc '0-9' <"$E2E_DIR/display")
  export DISPLAY

  dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$E2E_DIR/bus" \
    2>"$E2E_DIR/dbus.log" &
  E2E_BUS_PID=$!
  e2e_wait grep -q . "$E2E_DIR/bus" || e2e_fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2E_DIR/bus")
  export DBUS_SESSION_BUS_ADDRESS
  e2e_log "display $DISPLAY, scratch $E2E_DIR"
}

# Runs at exit: ends what e2e_begin and e2e_start started; after a failure,
# keeps the logs and a last screenshot in $DIZAD_BINARY_DIR/e2e-artifacts/NAME.
e2e_end() {
  local status=$?
  trap - EXIT
  set +e
  if [ "$status" -ne 0 ] && [ -n "$E2E_DIR" ]; then
    local keep=$E2E_BINARY/e2e-artifacts/$E2E_NAME
    rm -rf "$keep"
    mkdir -p "$keep"
    if [ -n "$E2E_XVFB_PID" ]; then
      E2E_WID="" "$E2E_PROBE" grab "$keep/screen-at-failure.png" >/dev/null 2>&1
    fi
    cp "$E2E_DIR"/*.png "$E2E_DIR"/*.log "$E2E_DIR"/dizad*.out "$E2E_DIR"/dizad*.err "$keep/" 2>/dev/null
    e2e_log "artifacts kept in $keep"
    if [ -n "$E2E_ERR" ] && [ -s "$E2E_ERR" ]; then
      e2e_log "standard error of dizad:"
      sed 's/^/    /' "$E2E_ERR" >&2
    fi
  fi
  if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
    kill -TERM "$E2E_PID" 2>/dev/null
    e2e_wait -t 5 e2e_gone "$E2E_PID" || kill -KILL "$E2E_PID" 2>/dev/null
    wait "$E2E_PID" 2>/dev/null
  fi
  [ -n "$E2E_BUS_PID" ] && kill -TERM "$E2E_BUS_PID" 2>/dev/null && wait "$E2E_BUS_PID" 2>/dev/null
  [ -n "$E2E_XVFB_PID" ] && kill -TERM "$E2E_XVFB_PID" 2>/dev/null && wait "$E2E_XVFB_PID" 2>/dev/null
  # File systems a scenario mounted in its scratch folder (E2E_MOUNTS) go
  # first, so removing the folder never reaches into them.
  local m
  for m in "${E2E_MOUNTS[@]}"; do umount -l "$m" 2>/dev/null; done
  if [ -n "$E2E_DIR" ]; then
    if [ "${E2E_KEEP:-0}" = 1 ]; then
      e2e_log "scratch kept: $E2E_DIR"
    else
      chmod -R u+rwX "$E2E_DIR" 2>/dev/null
      rm -rf "$E2E_DIR"
    fi
  fi
  if [ "$status" -eq 0 ]; then e2e_log "PASS"; else e2e_log "FAIL (status $status)"; fi
  exit "$status"
}

e2e_gone() { ! kill -0 "$1" 2>/dev/null; }

# --- the program ---------------------------------------------------------------

# e2e_start [ARG...]: starts dizad with the arguments (from the repository
# root, as ./run does; relative arguments are taken from the scenario's
# working directory through DIZAD_CALLER_DIR), waits for its window and its
# first paint. Sets E2E_PID, E2E_WID, E2E_OUT, E2E_ERR and the window's
# screen geometry E2E_WX E2E_WY E2E_WW E2E_WH (device pixels). Extra
# environment for the program: export it before, or set E2E_ENV=(VAR=VALUE ...).
e2e_start() {
  local n=1
  while [ -e "$E2E_DIR/dizad-$n.out" ]; do n=$((n + 1)); done
  E2E_OUT=$E2E_DIR/dizad-$n.out
  E2E_ERR=$E2E_DIR/dizad-$n.err
  local scale=()
  [ "$E2E_SCALE" != 1 ] && scale=(QT_SCALE_FACTOR="$E2E_SCALE")
  local caller=$PWD
  (cd "${E2E_CWD:-$E2E_SOURCE}" &&
    exec env DIZAD_CALLER_DIR="$caller" "${scale[@]}" "${E2E_ENV[@]}" "$DIZAD" "$@") \
    >"$E2E_OUT" 2>"$E2E_ERR" &
  E2E_PID=$!
  e2e_wait e2e_find_window || e2e_fail "the Dizad window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$E2E_WID")"
  E2E_WX=$X E2E_WY=$Y E2E_WW=$WIDTH E2E_WH=$HEIGHT
  e2e_probe wait-painted >/dev/null || e2e_fail "the Dizad window was not painted"
  e2e_log "dizad $E2E_PID, window $E2E_WID at $E2E_WX,$E2E_WY size ${E2E_WW}x$E2E_WH"
}
E2E_ENV=()

e2e_find_window() {
  if ! kill -0 "$E2E_PID" 2>/dev/null; then
    wait "$E2E_PID" 2>/dev/null && E2E_STATUS=0 || E2E_STATUS=$?
    e2e_fail "dizad ended (status $E2E_STATUS) before its window appeared: $(cat "$E2E_ERR")"
  fi
  E2E_WID=$(xdotool search --all --onlyvisible --pid "$E2E_PID" --name 'Dizad' 2>/dev/null |
    head -n 1)
  [ -n "$E2E_WID" ]
}

# e2e_alive: true while dizad runs.
e2e_alive() { [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; }

# e2e_stop: ends dizad with SIGTERM, as a session does, and fails unless it
# ends cleanly (status 0) before the deadline.
e2e_stop() {
  e2e_alive || e2e_fail "dizad is not running"
  kill -TERM "$E2E_PID"
  e2e_wait e2e_gone "$E2E_PID" || e2e_fail "dizad did not end after SIGTERM"
  wait "$E2E_PID" && E2E_STATUS=0 || E2E_STATUS=$?
  E2E_PID=""
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "dizad ended with status $E2E_STATUS after SIGTERM"
}

# --- input at window coordinates (logical units) ------------------------------

e2e_dev() { # e2e_dev LOGICAL: prints device pixels
  awk -v v="$1" -v s="$E2E_SCALE" 'BEGIN { printf "%d", v * s + (v * s >= 0 ? 0.5 : -0.5) }'
}

# e2e_move X Y: puts the pointer at X Y of the window.
e2e_move() { xdotool mousemove --window "$E2E_WID" "$(e2e_dev "$1")" "$(e2e_dev "$2")"; }

# e2e_click X Y [BUTTON]: one click (button 1 left, 2 middle, 3 right, 8 back,
# 9 forward).
e2e_click() {
  e2e_move "$1" "$2"
  xdotool click "${3:-1}"
}

# e2e_double_click X Y: two left clicks within the double-click time.
e2e_double_click() {
  e2e_move "$1" "$2"
  xdotool click --repeat 2 --delay 60 1
}

# e2e_wheel X Y NOTCHES: turns the wheel over X Y; positive NOTCHES turn
# away from the user (scroll up), negative towards (scroll down).
e2e_wheel() {
  e2e_move "$1" "$2"
  local n=$3 button=4
  if [ "$n" -lt 0 ]; then
    n=$((-n))
    button=5
  fi
  [ "$n" -gt 0 ] && xdotool click --repeat "$n" --delay 20 "$button"
  return 0
}

# e2e_drag X1 Y1 X2 Y2 [MODIFIER] [BUTTON]: presses at the first point,
# moves in steps to the second and releases there; MODIFIER (ctrl, shift,
# alt, or "" for none) is held throughout. The points are taken from where
# the window is when the drag starts, so a drag that moves the window (the
# tab bar) still ends where it was meant to on the screen.
e2e_drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 modifier=${5:-} button=${6:-1} i steps=8
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$E2E_WID" | grep -E '^(X|Y)=')"
  local ox=$X oy=$Y
  _e2e_point "$ox" "$oy" "$x1" "$y1"
  [ -n "$modifier" ] && xdotool keydown "$modifier"
  xdotool mousedown "$button"
  for ((i = 1; i <= steps; i++)); do
    _e2e_point "$ox" "$oy" "$(awk -v a="$x1" -v b="$x2" -v i=$i -v n=$steps 'BEGIN { print a + (b - a) * i / n }')" \
      "$(awk -v a="$y1" -v b="$y2" -v i=$i -v n=$steps 'BEGIN { print a + (b - a) * i / n }')"
  done
  xdotool mouseup "$button"
  [ -n "$modifier" ] && xdotool keyup "$modifier"
  return 0
}

# _e2e_point OX OY X Y: the pointer to window point X Y of a window whose top
# left is OX OY on the screen.
_e2e_point() { xdotool mousemove "$(($1 + $(e2e_dev "$3")))" "$(($2 + $(e2e_dev "$4")))"; }

# e2e_focus: gives the window the keyboard focus (there is no window manager).
e2e_focus() { xdotool windowfocus --sync "$E2E_WID"; }

# e2e_key KEY...: presses keys in the window, xdotool names: alt+Left,
# ctrl+a, Return, F2, BackSpace ...
e2e_key() {
  e2e_focus
  xdotool key --clearmodifiers "$@"
}

# e2e_type TEXT: types TEXT into the window.
e2e_type() {
  e2e_focus
  xdotool type --delay 20 -- "$1"
}

# --- the screen (window coordinates, logical units) ---------------------------

# e2e_probe ARGS...: the probe on the window at the program's scale.
e2e_probe() {
  env -u QT_SCALE_FACTOR E2E_TIMEOUT="$E2E_TIMEOUT" \
    "$E2E_PROBE" ${E2E_WID:+--window "$E2E_WID"} --scale "$E2E_SCALE" "$@"
}

# e2e_grab NAME [X Y W H]: screenshot of the window (or the rectangle) to
# $E2E_DIR/NAME.png; prints the file's path.
e2e_grab() {
  local file=$E2E_DIR/$1.png
  shift
  e2e_probe grab "$file" "$@" >&2 || e2e_fail "cannot grab the screen"
  echo "$file"
}

# e2e_same A.png B.png [X Y W H]: true when the region is the same in both.
# e2e_differs A.png B.png [X Y W H]: true when it differs.
# Both take --tolerance T (per channel) and --max-diff N (pixels) first.
e2e_same() { e2e_probe compare "$@" >/dev/null; }
e2e_differs() { e2e_probe differs "$@" >/dev/null; }

# e2e_wait_differ REF.png [X Y W H]: until the live region differs from REF.
# e2e_wait_same REF.png [X Y W H]: until it equals REF.
e2e_wait_differ() { e2e_probe wait-differ "$@" >/dev/null; }
e2e_wait_same() { e2e_probe wait-same "$@" >/dev/null; }

# e2e_pixel X Y [FILE.png]: prints the colour at X Y as #rrggbb.
e2e_pixel() {
  if [ $# -ge 3 ]; then e2e_probe pixel "$3" "$1" "$2"; else e2e_probe pixel "$1" "$2"; fi
}

# e2e_titled TEXT: true when the window's title is TEXT.
e2e_titled() { [ "$(xdotool getwindowname "$E2E_WID")" = "$1" ]; }

# e2e_gray X Y: prints the mean of the colour channels at X Y (0..255).
e2e_gray() {
  local c
  c=$(e2e_pixel "$1" "$2") || return 1
  echo $(((16#${c:1:2} + 16#${c:3:2} + 16#${c:5:2}) / 3))
}

# e2e_tab_light X / e2e_tab_dark X: the tab at X of the tab bar shows its
# light face (active or hovered) / its dark one. Tab slots: "+" at 0..26,
# the first tab at 31..181, the second at 186..336.
e2e_tab_light() { [ "$(e2e_gray "$1" 62)" -gt 150 ]; }
e2e_tab_dark() { [ "$(e2e_gray "$1" 62)" -lt 100 ]; }

# e2e_colours [FILE.png] [X Y W H]: prints the number of distinct colours.
e2e_colours() { e2e_probe colours "$@"; }

# e2e_drawn X Y W H: true when the region shows more than a handful of
# colours, i.e. something is drawn there (text, icons), not bare background.
e2e_drawn() { [ "$(e2e_colours "$@")" -gt 8 ]; }

# e2e_settled X Y W H: waits until the region has stopped changing for a
# second (icons and thumbnails arrive in the background); fails when it keeps
# changing for the whole deadline.
e2e_settled() {
  local before deadline=$((SECONDS + E2E_TIMEOUT))
  while [ "$SECONDS" -le "$deadline" ]; do
    before=$(e2e_grab settle "$@")
    E2E_TIMEOUT=1 e2e_wait_differ "$before" "$@" || return 0
  done
  return 1
}

# --- a default application double ----------------------------------------------

# e2e_default_app MIME [NAME]: installs, in the private XDG folders, an
# application NAME (default e2e-viewer) that is the default for MIME. When
# launched it records its arguments, one per line, in a new file of
# $E2E_DIR/launched-NAME/; see e2e_wait_launched.
e2e_default_app() {
  local mime=$1 name=${2:-e2e-viewer}
  local apps=$XDG_DATA_HOME/applications bin=$E2E_DIR/bin/$name marks=$E2E_DIR/launched-$name
  mkdir -p "$apps" "$(dirname "$bin")" "$marks"
  cat >"$bin" <<EOF
#!/bin/sh
# Records one launch: its arguments, one per line, written whole.
n=\$\$.\$(date +%s%N)
printf '%s\n' "\$@" >"$marks/.\$n"
mv "$marks/.\$n" "$marks/launch.\$n"
EOF
  chmod +x "$bin"
  cat >"$apps/$name.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=$name
Exec="$bin" %F
MimeType=$mime;
NoDisplay=true
EOF
  local list=$XDG_CONFIG_HOME/mimeapps.list
  if ! grep -q '^\[Default Applications\]' "$list" 2>/dev/null; then
    printf '[Default Applications]\n' >>"$list"
  fi
  sed -i "/^\[Default Applications\]/a $mime=$name.desktop" "$list"
  update-desktop-database -q "$apps"
}

# e2e_launches [NAME]: prints how often the double NAME was launched.
e2e_launches() {
  find "$E2E_DIR/launched-${1:-e2e-viewer}" -name 'launch.*' 2>/dev/null | wc -l
}

# e2e_wait_launched [NAME]: until the double NAME was launched; prints the
# arguments of its first launch, one per line.
e2e_wait_launched() {
  local name=${1:-e2e-viewer}
  e2e_wait e2e_has_launched "$name" || return 1
  cat "$(find "$E2E_DIR/launched-$name" -name 'launch.*' | sort | head -n 1)"
}
e2e_has_launched() { [ "$(e2e_launches "$1")" -gt 0 ]; }
