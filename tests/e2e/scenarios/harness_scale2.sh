# The harness scenario on a high-density screen (the program at scale 2):
# window coordinates stay logical, the probe and the pointer use twice as
# many device pixels.
E2E_SCALE=2
E2E_SCREEN=3000x1800x24
source "$(dirname "$0")/harness.sh"
