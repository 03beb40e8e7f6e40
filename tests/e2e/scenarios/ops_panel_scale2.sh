# The operations panel scenario on a high-density screen (the program at scale 2).
E2E_SCALE=2
E2E_SCREEN=3000x1800x24
source "$(dirname "$0")/ops_panel.sh"
