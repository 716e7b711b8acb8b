#!/usr/bin/env bash
# End-to-end tests: the real program on a private virtual desktop (Xvfb with
# two monitors of different sizes side by side, openbox, trayer, xcompmgr, a
# D-Bus session bus), driven with WebKitWebDriver and xdotool.
#   tests/e2e/run.sh <abs builddir> [test file ...]
# BV_E2E_SCALE2=0 skips the second pass at GDK_SCALE=2; BV_E2E_RETRY=0 runs no
# file twice; CI=true fails a file that passed only on its second run.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
given=${1:?usage: tests/e2e/run.sh <builddir> [test file ...]}
shift
build=$(cd "$given" 2>/dev/null && pwd) || build=$given

if [ ! -x "$build/brisvane-screenshot" ]; then
  echo "e2e: $build/brisvane-screenshot does not exist yet; skipping the end-to-end tests"
  echo "e2e: 0 passed, 0 failed, 1 skipped"
  exit 0
fi
for tool in Xvfb openbox trayer xcompmgr xdotool wmctrl xprop xwininfo xrandr xdpyinfo \
  dbus-daemon WebKitWebDriver display import node; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (run scripts/setup.sh)"; exit 1; }
done

# shellcheck source=lib/desktop.sh
. "$here/lib/desktop.sh"

# Nothing the tests start may outlive them: the desktop goes on any exit,
# and the test runner's process group with it.
runner_pid=""
cleanup() {
  if [ -n "$runner_pid" ]; then kill -- "-$runner_pid" 2>/dev/null || true; fi
  bv_desktop_stop
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export BV_E2E_BUILD=$build
export BV_E2E_TMP
BV_E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/bv-e2e.XXXXXX")
# Nothing reaches the real user's home, even by accident.
export HOME=$BV_E2E_TMP/home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR GDK_SCALE

if [ $# -gt 0 ]; then
  files=("$@")
else
  files=("$here"/*.test.mjs)
fi

total_pass=0 total_fail=0 total_skip=0 status=0

# One pass: a fresh desktop, the given files one after another; its counts
# are left in pass_p, pass_f, pass_s and pass_rc.
run_pass() {
  local name=$1 width=$2 height=$3; shift 3
  local monitors=() log
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do monitors+=("$1"); shift; done
  shift
  echo "e2e: $name: desktop ${width}x${height} (${monitors[*]})${BV_E2E_SCALE:+, GDK_SCALE=$BV_E2E_SCALE}"
  if ! bv_desktop_start "$width" "$height" "${monitors[@]}"; then
    echo "e2e: $name: the virtual desktop did not start"
    pass_p=0 pass_f=1 pass_s=0 pass_rc=1
    bv_desktop_stop
    return
  fi
  log=$BV_E2E_TMP/$name.log
  # The log exists before tail follows it, whichever process starts first.
  : >"$log"
  # Its own process group, so that the trap can end every child at once.
  # The timeout only ends a hung file (node applies it to the whole file as
  # well as to each test): every step has a deadline of its own, and a file
  # of several large shots takes minutes on a busy machine.
  set -m
  node --test --test-concurrency=1 --test-timeout=600000 --test-reporter=spec "$@" >"$log" 2>&1 &
  runner_pid=$!
  set +m
  tail -n +1 -f "$log" --pid="$runner_pid" &
  local tail_pid=$!
  wait "$runner_pid"
  local rc=$?
  runner_pid=""
  wait "$tail_pid" 2>/dev/null
  pass_p=$(sed -n 's/^ℹ pass \([0-9]*\)$/\1/p' "$log" | tail -1)
  pass_f=$(sed -n 's/^ℹ fail \([0-9]*\)$/\1/p' "$log" | tail -1)
  pass_s=$(sed -n 's/^ℹ skipped \([0-9]*\)$/\1/p' "$log" | tail -1)
  pass_rc=$rc
  bv_desktop_stop
}

# CI (CI=true) takes no second chance: a file that fails still runs once more
# so that the log shows whether the failure repeats, but the run fails.
ci=0
case ${CI:-} in '' | 0 | false) ;; *) ci=1 ;; esac

# One file on a fresh desktop; a file that fails is run once more on another
# fresh desktop and, outside CI, that run counts, so one slow moment of the
# virtual desktop does not decide a local run. Every such retry is named at
# the end.
retried=()
run_file() {
  run_pass "$@"
  local first=("$pass_p" "$pass_f" "$pass_s" "$pass_rc")
  if [ "$pass_rc" -ne 0 ] && [ "${BV_E2E_RETRY:-1}" != 0 ]; then
    # The spec reporter marks each failed test "✖ name (time)"; its closing
    # list repeats them, so each name is kept once.
    local failed
    failed=$(sed -n 's/^ *✖ \(.*\) ([0-9.]*m\?s)$/\1/p' "$BV_E2E_TMP/$1.log" | awk '!seen[$0]++' | paste -sd ';' - | sed 's/;/; /g')
    # The first error line under each failed test, so that a log that keeps
    # only its end still says why.
    local why
    why=$(awk '/^ *✖ /{open=1; next} open && /Error|error/ {sub(/^ */, ""); print; open=0}' "$BV_E2E_TMP/$1.log" |
      awk '!seen[$0]++' | head -3 | paste -sd ';' - | sed 's/;/; /g')
    echo "e2e: $1 failed (${failed:-no test named}); running it once more on a fresh desktop"
    run_pass "$@"
    local second=passed
    [ "$pass_rc" -eq 0 ] || second=failed
    retried+=("$1: ${failed:-the run itself (no test failed)}${why:+ [$why]}; the second run $second")
    # Under CI the first run is the one that counts.
    [ "$ci" = 1 ] && { pass_p=${first[0]} pass_f=${first[1]} pass_s=${first[2]} pass_rc=${first[3]}; }
  fi
  total_pass=$((total_pass + ${pass_p:-0}))
  total_fail=$((total_fail + ${pass_f:-0}))
  total_skip=$((total_skip + ${pass_s:-0}))
  if [ "$pass_rc" -ne 0 ]; then
    status=1
    [ "${pass_f:-0}" -eq 0 ] && total_fail=$((total_fail + 1))
  fi
}

for f in "${files[@]}"; do
  case $f in
    # A window manager that holds Print itself.
    *printscreen.test.mjs) wm_print=1 ;;
    *) wm_print=0 ;;
  esac
  BV_DESKTOP_WM_PRINT=$wm_print run_file "scale1-$(basename "$f" .test.mjs)" 3200 1080 1920x1080+0+0 1280x1024+1920+0 -- "$f"
done

# The overlay, its first frames and the main window again on a desktop
# without a compositing manager.
for f in "${files[@]}"; do
  case $f in
    *overlay.test.mjs | *overlay-frozen.test.mjs | *overlay-opening-frames.test.mjs | *mainwindow.test.mjs)
      BV_DESKTOP_COMPOSITOR=0 run_file "nocomp-$(basename "$f" .test.mjs)" 3200 1080 1920x1080+0+0 1280x1024+1920+0 -- "$f" ;;
  esac
done

# The placement, the guide and the overlay's first frames again at
# GDK_SCALE=2, on a 4K first monitor.
if [ "${BV_E2E_SCALE2:-1}" != 0 ]; then
  for f in "${files[@]}"; do
    case $f in
      *placement.test.mjs | *guide.test.mjs | *overlay-opening-frames.test.mjs)
        BV_E2E_SCALE=2 run_file "scale2-$(basename "$f" .test.mjs)" 5120 2160 3840x2160+0+0 1280x1024+3840+0 -- "$f" ;;
    esac
  done
fi

if [ ${#retried[@]} -gt 0 ]; then
  if [ "$ci" = 1 ]; then
    echo "e2e: failed on the first run (CI counts it whatever the second run did):"
  else
    echo "e2e: run a second time after a failure:"
  fi
  printf 'e2e:   %s\n' "${retried[@]}"
fi
rm -rf "$BV_E2E_TMP"
echo "e2e: $total_pass passed, $total_fail failed, $total_skip skipped"
exit $status
