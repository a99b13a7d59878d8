# Sourced by the scripts that run a window on a virtual X display: the
# window tests and script/run. One screen size and one way to start the
# server, so that every screenshot is taken the same way.

# Skips the test (exit status 77, which ctest counts as skipped) unless
# every named tool is installed.
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed" >&2
      exit 77
    fi
  done
}

# Runs a command (a session script and its arguments) as the only client
# of a new virtual display, 1280 x 1024 in true colour. Options for the
# server itself go in XVFB_OPTIONS (for example -noreset).
on_virtual_display() {
  xvfb-run -a -s "-screen 0 1280x1024x24 ${XVFB_OPTIONS:-}" "$@"
}
