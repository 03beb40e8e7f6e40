# The drive buttons follow the mounts: a volume mounted under the home folder
# (a loop-mounted image, which GIO shows like a stick) gets a button of its
# own, which leads to it; unmounted, its button goes. Mounting needs the
# right to mount (the test machine runs as root).
source "$(dirname "$0")/../lib.sh"
e2e_begin
image="$E2E_DIR/stick.img"
stick="$HOME/stick"
mkdir -p "$stick"
truncate -s 4M "$image"
mkfs.ext2 -q -F "$image" || e2e_fail "cannot make the image"
release() { umount "$stick" 2>/dev/null || umount -l "$stick" 2>/dev/null || true; }
trap 'release; e2e_end' EXIT
E2E_ENV=(DIZAD_LOG_STDERR=1)
e2e_start
shown() { [ "$(grep '^path bar: ' "$E2E_ERR" | tail -1)" = "path bar: $1" ]; }
e2e_check "the bar shows the drive overview" e2e_wait shown 'QDrive:\'
# Home at 69, the root file system at 111; a third button would be at 153.
band=(60 615 160 39)
e2e_settled "${band[@]}"
before=$(e2e_grab before "${band[@]}")

mount -o loop "$image" "$stick" || e2e_fail "mounting refused"
e2e_check "the new volume gets a button" e2e_wait_differ "$before" "${band[@]}"
e2e_check "and a tab of its own" e2e_wait shown "$stick"
e2e_click 85 634
e2e_check "Home leads away from it" e2e_wait shown "$HOME"
e2e_click 169 634
e2e_check "its button leads back to it" e2e_wait shown "$stick"

e2e_click 85 634
e2e_check "Home again" e2e_wait shown "$HOME"
# A volume just looked at may be busy for a moment.
e2e_check "the volume is unmounted" e2e_wait umount "$stick"
e2e_check "its button goes" e2e_wait_same "$before" "${band[@]}"
e2e_check "dizad keeps running" e2e_alive
e2e_stop
