# Dizad without arguments: the window appears at its size with a drawn
# picture (the skin's bars), keeps running, and ends cleanly on SIGTERM.
source "$(dirname "$0")/../lib.sh"
e2e_begin
e2e_start

e2e_check "window is 1185 x 654" test "${E2E_WW}x$E2E_WH" = "$(e2e_dev 1185)x$(e2e_dev 654)"
shot=$(e2e_grab start)
colours=$(e2e_colours "$shot")
e2e_check "the window shows a drawn picture ($colours colours)" test "$colours" -ge 16
# The tab bar carries the word mark: many colours, not a flat bar.
bar=$(e2e_colours "$shot" 5 5 172 28)
e2e_check "the tab bar shows the word mark ($bar colours)" test "$bar" -ge 8
e2e_check "dizad keeps running" e2e_alive
e2e_stop
