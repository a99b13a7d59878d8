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

# Runs a command every tenth of a second until it succeeds or SECONDS_MAX
# seconds have passed; answers whether it succeeded. A deadline, never a
# guess at how long something takes: the command's condition decides.
#   wait_until SECONDS_MAX COMMAND [ARG...]
wait_until() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# Whether the status line of q418's window $1 shows a text: dark pixels in
# the band just above the bottom panel (41 pixels high) of the window's
# client area, where the status line sits. It is empty from the window's
# showing until the pass sets its first text, so this tells a window that
# has counted from one that has not.
status_line_shown() {
  local wid=$1 geometry w h dark
  geometry=$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null) || return 1
  w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  [ -n "$w" ] && [ -n "$h" ] && [ "$h" -gt 80 ] || return 1
  dark=$(import -window "$wid" png:- 2>/dev/null |
           convert - -crop "${w}x20+0+$((h - 41 - 20))" +repage -colorspace gray \
             -threshold 35% -negate -format '%[fx:mean]' info: 2>/dev/null) || return 1
  [ -n "$dark" ] && awk -v d="$dark" 'BEGIN { exit !(d > 0) }'
}

# Whether the X server has a window manager running (it has set
# _NET_SUPPORTING_WM_CHECK on the root window).
window_manager_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Whether the window manager has framed window $1 (it has set
# _NET_FRAME_EXTENTS on it).
window_framed() {
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
}

# A checksum of what window $1 shows.
window_picture() { import -window "$1" rgb:- 2>/dev/null | md5sum; }

# Waits, for at most SECONDS_MAX seconds, until window WID shows a picture
# other than BEFORE (a checksum from window_picture) and it has settled:
# the same in two captures in a row. Answers whether it did.
#   wait_for_new_picture SECONDS_MAX WID BEFORE
wait_for_new_picture() {
  local limit=$1 wid=$2 before=$3 last="" now
  local end=$((SECONDS + limit))
  while :; do
    now=$(window_picture "$wid")
    [ "$now" != "$before" ] && [ "$now" = "$last" ] && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    last=$now
    sleep 0.1
  done
}
