# The tab bar scenario on a high-density screen (the program at scale 2):
# the tabs, the window's buttons and the bar's drag keep their places in
# logical units.
E2E_SCALE=2
E2E_SCREEN=3000x1800x24
source "$(dirname "$0")/tabs_bar.sh"
