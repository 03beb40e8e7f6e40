# The program starts on the drive overview with a card for "/" (the first
# drive, in the group below the places: here the home folder alone, one row
# of cards): a double click on the card shows the root
# folder, and the mouse's back button returns to the overview.
source "$(dirname "$0")/../lib.sh"
e2e_begin
e2e_start

# The drives' header band, and the first card's preview rows (the folders
# at the root), in window coordinates.
header=(15 313 1125 33)
rows=(290 371 850 100)
e2e_check "the card for / shows the root's folders" e2e_wait e2e_drawn "${rows[@]}"
e2e_check "the card has settled" e2e_settled "${rows[@]}"
overview_rows=$(e2e_grab rows "${rows[@]}")
e2e_settled "${header[@]}"
overview_header=$(e2e_grab header "${header[@]}")

# On the card's left part: icon, caption, file system and sizes.
e2e_double_click 100 421
e2e_check "a double click on the card shows the root folder" \
  e2e_wait_differ "$overview_header" "${header[@]}"
e2e_check "the root folder shows its folders as cards" e2e_wait e2e_drawn 15 135 270 143

e2e_click 1146 400 8
e2e_check "back shows the overview again" e2e_wait_same "$overview_header" "${header[@]}"
# The card is still selected from the double click; a click on the empty
# space below clears that.
e2e_click 600 500
e2e_check "with the card for / as it was" e2e_wait_same "$overview_rows" "${rows[@]}"
e2e_stop
