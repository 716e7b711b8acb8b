# Private virtual X desktop for the end-to-end tests, the benchmarks and
# `make run` without a display. Source this file, then:
#   bv_desktop_start <width> <height> [<w>x<h>+<x>+<y> ...]
#   bv_desktop_stop
# The desktop runs openbox, xcompmgr, trayer and, where installed, Thunar as
# the session's file manager.
# Start exports DISPLAY, DBUS_SESSION_BUS_ADDRESS and BV_DESKTOP_DIR (logs,
# window-manager configuration). The monitors default to one covering the
# screen; several are defined with `xrandr --setmonitor`, the first one on
# the server's only output (GDK sees only that one), the others without.
# BV_DESKTOP_COMPOSITOR=0 leaves the compositing manager out;
# BV_DESKTOP_WM_PRINT=1 lets the window manager keep its Print binding.

BV_DESKTOP_PIDS=()

_bv_log() { printf '%s\n' "$*" >&2; }

# Polls a command until it succeeds; fails after <tenths> tries of 0.1 s.
bv_wait_for() {
  local tenths=$1; shift
  local i
  for ((i = 0; i < tenths; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Openbox's stock configuration binds Print and Alt+Print to scrot, which
# would hold the very key the program grabs: drop those bindings. ImageMagick's
# `display` windows (the tests' known screen content) go undecorated at the
# origin, in the layer of docks and always-on-top windows, so that they hide
# the tray and the overlay still comes above them.
_bv_openbox_config() {
  local out=$1 src=/etc/xdg/openbox/rc.xml
  [ -f "$src" ] || { _bv_log "desktop: $src missing"; return 1; }
  awk -v keep_print="${BV_DESKTOP_WM_PRINT:-0}" '
    # No one-pixel border around frameless windows: their outer rectangle is
    # the window itself.
    /<keepBorder>/ { sub(/yes/, "no") }
    /<keybind key="(A-)?Print">/ && !(keep_print == "1" && /key="Print"/) { skip = 1 }
    !skip { print }
    skip && /<\/keybind>/ { skip = 0 }
    /^<applications>/ {
      print "<application class=\"Display*\" type=\"normal\">"
      print "  <decor>no</decor><focus>no</focus><layer>above</layer>"
      print "  <position force=\"yes\"><x>0</x><y>0</y></position>"
      print "</application>"
    }
  ' "$src" >"$out"
}

bv_desktop_start() {
  local width=$1 height=$2; shift 2
  local monitors=("$@")
  [ ${#monitors[@]} -gt 0 ] || monitors=("${width}x${height}+0+0")

  BV_DESKTOP_DIR=$(mktemp -d "${TMPDIR:-/tmp}/bv-desktop.XXXXXX")
  export BV_DESKTOP_DIR

  # Xvfb picks a free display number itself and writes it to a pipe.
  local fifo=$BV_DESKTOP_DIR/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${width}x${height}x24" \
    3>"$fifo" >"$BV_DESKTOP_DIR/xvfb.log" 2>&1 &
  BV_DESKTOP_PIDS+=($!)
  local number=""
  read -r -t 15 number <"$fifo" || true
  if [ -z "$number" ]; then
    _bv_log "desktop: Xvfb did not start (see $BV_DESKTOP_DIR/xvfb.log)"
    return 1
  fi
  export DISPLAY=":$number"
  bv_wait_for 100 xdpyinfo || { _bv_log "desktop: $DISPLAY does not answer"; return 1; }

  if [ ${#monitors[@]} -gt 1 ] || [ "${monitors[0]}" != "${width}x${height}+0+0" ]; then
    local output i spec w h x y
    output=$(xrandr | awk '/ connected/ { print $1; exit }')
    for i in "${!monitors[@]}"; do
      spec=${monitors[$i]}
      if [[ ! $spec =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
        _bv_log "desktop: bad monitor $spec"; return 1
      fi
      w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
      # Sizes in millimetres for 96 dpi, so that GDK computes scale 1.
      xrandr --setmonitor "BV$i" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y" \
        "$([ "$i" -eq 0 ] && echo "$output" || echo none)" >/dev/null
    done
  fi

  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>>"$BV_DESKTOP_DIR/dbus.log") || {
    _bv_log "desktop: dbus-daemon did not start"; return 1; }
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
  BV_DESKTOP_PIDS+=("$(sed -n 2p <<<"$bus")")
  export DBUS_SESSION_BUS_ADDRESS

  _bv_openbox_config "$BV_DESKTOP_DIR/openbox.xml" || return 1
  openbox --config-file "$BV_DESKTOP_DIR/openbox.xml" >"$BV_DESKTOP_DIR/openbox.log" 2>&1 &
  BV_DESKTOP_PIDS+=($!)
  bv_wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || {
    _bv_log "desktop: openbox did not start"; return 1; }

  # The file manager answers org.freedesktop.FileManager1 on the session bus
  # and takes file drops, as on a user's desktop.
  if command -v thunar >/dev/null; then
    thunar --daemon >"$BV_DESKTOP_DIR/thunar.log" 2>&1 &
    BV_DESKTOP_PIDS+=($!)
    bv_wait_for 100 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetNameOwner string:org.freedesktop.FileManager1' || {
      _bv_log "desktop: thunar did not take org.freedesktop.FileManager1"; return 1; }
  fi

  if [ "${BV_DESKTOP_COMPOSITOR:-1}" != 0 ]; then
    xcompmgr >"$BV_DESKTOP_DIR/xcompmgr.log" 2>&1 &
    BV_DESKTOP_PIDS+=($!)
  fi

  # The tray along the bottom edge of the first monitor (the one GTK sees),
  # at the right: a dock with a strut, so that monitor's work area is lower
  # than the monitor.
  trayer --edge bottom --align right --widthtype request --height 32 \
    --SetDockType true --SetPartialStrut true --transparent false \
    --expand true >"$BV_DESKTOP_DIR/trayer.log" 2>&1 &
  BV_DESKTOP_PIDS+=($!)
  bv_wait_for 100 xdotool search --onlyvisible --class trayer || {
    _bv_log "desktop: trayer did not start"; return 1; }
  bv_wait_for 50 sh -c 'xprop -root _NET_WORKAREA | grep -q "="' || true
  # The compositor has no property to wait for; give it a moment to take over.
  sleep 0.3
  return 0
}

bv_desktop_stop() {
  local i pid
  for ((i = ${#BV_DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${BV_DESKTOP_PIDS[$i]}
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${BV_DESKTOP_PIDS[@]}"; do
    # dbus-daemon forked away from us: wait only works for our own children.
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  BV_DESKTOP_PIDS=()
  if [ -n "${BV_DESKTOP_DIR:-}" ] && [ -z "${BV_KEEP_DESKTOP_DIR:-}" ]; then
    rm -rf "$BV_DESKTOP_DIR"
  fi
}
