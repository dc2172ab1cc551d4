# Sourced by the scripts that run tests or benchmarks on a display.
# test_display_wrap: the command prefix that gives them one. Without a
# display of the caller's (or with force), Xvfb through xvfb-run on a free
# display number. -noreset: a server that starts over whenever its last
# client leaves would do so between two test programs, and a connection
# that arrives during that reset fails.
test_display_wrap=()
if command -v xvfb-run >/dev/null 2>&1 && { [ -z "${DISPLAY:-}" ] || [ "${1:-}" = force ]; }; then
  test_display_wrap=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
fi
