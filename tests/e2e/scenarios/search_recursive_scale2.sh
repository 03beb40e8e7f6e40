# The recursive search on a high-density screen (the program at scale 2):
# the field, the results with their folders, opening a result.
E2E_SCALE=2
E2E_SCREEN=3000x1800x24
source "$(dirname "$0")/search_recursive.sh"
