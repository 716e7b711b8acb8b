#!/usr/bin/env bash
# Starts the program (`make run`): on $DISPLAY when there is one, as the
# user's program; otherwise on a private virtual desktop (Xvfb, openbox, a
# tray, a compositor) that lives as long as the program, with a private
# profile (HOME with its own Pictures and config), so that trying it leaves
# no start-at-login entry in the user's real session.
#   scripts/run.sh <builddir> [program arguments ...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: scripts/run.sh <builddir> [arguments ...]}
shift
exe=$build/brisvane-screenshot
if [ ! -x "$exe" ]; then
  echo "run: $exe does not exist; build it with 'make build'" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$exe" "$@"
fi

# shellcheck source=../tests/e2e/lib/desktop.sh
. "$root/tests/e2e/lib/desktop.sh"
program=""
cleanup() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null; wait "$program" 2>/dev/null; fi
  bv_desktop_stop
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

if ! bv_desktop_start "${BV_RUN_WIDTH:-1920}" "${BV_RUN_HEIGHT:-1080}"; then
  echo "run: the virtual desktop did not start" >&2
  exit 1
fi

profile=$(mktemp -d "${TMPDIR:-/tmp}/bv-run-profile.XXXXXX")
export HOME=$profile XDG_CONFIG_HOME=$profile/.config XDG_DATA_HOME=$profile/.local/share \
  XDG_CACHE_HOME=$profile/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$HOME/Pictures"
printf 'XDG_PICTURES_DIR="%s"\n' "$HOME/Pictures" >"$XDG_CONFIG_HOME/user-dirs.dirs"

cat <<EOF
No display was set: the program runs on a private virtual desktop, $DISPLAY
(${BV_RUN_WIDTH:-1920}x${BV_RUN_HEIGHT:-1080}; change with BV_RUN_WIDTH and BV_RUN_HEIGHT),
with a private profile in $HOME (shots under $HOME/Pictures; kept after exit).
Reach it from another shell:
  export DISPLAY=$DISPLAY DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS'
  import -window root /tmp/screen.png      # look at the screen (ImageMagick)
  xdotool key Print                        # press PrintScreen
  xdotool mousemove 500 400 click 1        # click somewhere
  xwininfo -root -tree | grep -i brisvane  # the program's windows
Press Ctrl+C here to end the program and the desktop.
EOF

"$exe" "$@" &
program=$!
wait "$program"
status=$?
program=""
exit $status
