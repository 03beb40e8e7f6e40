# The drive overview opens with the person's own folders in a "Places"
# group above the drives: the home folder and the XDG folders that exist,
# each a card with its first entries as rows. A double click on a card opens
# that folder.
source "$(dirname "$0")/../lib.sh"
e2e_begin
mkdir -p "$HOME/Desktop" "$HOME/Papers/2024" "$HOME/Papers/letters" "$HOME/Pictures" \
  "$HOME/Music/albums"
touch "$HOME/Papers/tax.txt" "$HOME/Pictures/beach.jpg"
cat >"$XDG_CONFIG_HOME/user-dirs.dirs" <<'DIRS'
XDG_DOCUMENTS_DIR="$HOME/Papers"
XDG_DOWNLOAD_DIR="$HOME/Downloads"
XDG_VIDEOS_DIR="$HOME/"
DIRS
e2e_start

# Places: home, Desktop, Papers, Music, then Pictures on a second row, as
# cards of 270 x 143 below the group's header; Downloads is missing and
# Videos is home.
cards=(15 135 1160 280)
e2e_check "the places show as cards" e2e_wait e2e_drawn "${cards[@]}"
e2e_check "the cards have settled" e2e_settled "${cards[@]}"
overview=$(e2e_grab places)
e2e_check "the window is titled after the overview" e2e_titled "Durov Udero — Dizad"

# The third card is Papers (Documents).
e2e_double_click 700 220
e2e_check "a double click on a place opens it" e2e_wait e2e_titled "Papers — Dizad"
e2e_click 1146 400 8
e2e_check "back shows the overview again" e2e_wait e2e_titled "Durov Udero — Dizad"
e2e_stop
