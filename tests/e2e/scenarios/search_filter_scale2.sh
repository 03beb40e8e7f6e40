# Filtering from the search field on a high-density screen (the program at
# scale 2).
E2E_SCALE=2
E2E_SCREEN=3000x1800x24
source "$(dirname "$0")/search_filter.sh"
