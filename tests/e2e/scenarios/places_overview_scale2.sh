# The places scenario at scale 2.
E2E_SCALE=2
E2E_SCREEN=3000x1800x24
source "$(dirname "$0")/places_overview.sh"
