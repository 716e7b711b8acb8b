#!/usr/bin/env bash
# Figures of the real program on private virtual desktops: cold start, memory,
# a gallery of 1,000 shots, Print to the dimmed frozen screen and to the help
# box beside ksnip and Flameshot, cutting a whole monitor beside scrot and
# maim, and a session of 100 captures (soak.mjs); the figures of every screen
# size side by side at the end.
#   bench/e2e/run.sh <builddir>
# BV_BENCH_SOAK=<n> runs only the sessions, of n captures each.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: bench/e2e/run.sh <builddir>}" && pwd)
if [ ! -x "$build/brisvane-screenshot" ]; then
  echo "e2e bench: $build/brisvane-screenshot does not exist; skipped"
  exit 0
fi
# The programs to compare with; installed here, since only the benchmark needs them.
missing=()
for tool in scrot maim ksnip flameshot; do command -v "$tool" >/dev/null || missing+=("$tool"); done
dpkg-query -W -f='${Status}' libxtst-dev 2>/dev/null | grep -q 'install ok installed' || missing+=(libxtst-dev)
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  { $sudo_cmd apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq \
      --no-install-recommends "${missing[@]}"; } >/dev/null 2>&1 \
    || echo "e2e bench: could not install ${missing[*]}; comparing without them"
fi

# The probe that reads the screen after Print, and WebKit's own floor.
tools=$(mktemp -d "${TMPDIR:-/tmp}/bv-bench-tools.XXXXXX")
cc -O2 -o "$tools/paint_probe" "$here/paint_probe.c" -lXtst -lX11 || { echo "e2e bench: paint_probe did not build"; exit 1; }
cc -O2 -o "$tools/drag_probe" "$here/drag_probe.c" -lXtst -lX11 || { echo "e2e bench: drag_probe did not build"; exit 1; }
# shellcheck disable=SC2046
cc -O2 -o "$tools/bare_webkit" "$here/bare_webkit.c" $(pkg-config --cflags --libs webkit2gtk-4.1) \
  || { echo "e2e bench: bare_webkit did not build"; exit 1; }
export BV_BENCH_TOOLS=$tools

# shellcheck source=../../tests/e2e/lib/desktop.sh
. "$here/../../tests/e2e/lib/desktop.sh"
trap 'bv_desktop_stop; rm -rf "$tools"' EXIT
trap 'exit 130' INT TERM

export BV_E2E_BUILD=$build
export BV_BENCH_RESULTS=$tools/results.jsonl
# The benchmarks measure and assert nothing, CRITICAL lines included.
export BV_E2E_CRITICAL=allow
export HOME
HOME=$(mktemp -d "${TMPDIR:-/tmp}/bv-bench-home.XXXXXX")
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR GDK_SCALE
status=0
started=$SECONDS
section() { echo "-- $* ($((SECONDS - started)) s into the bench)"; }
soak_only=${BV_BENCH_SOAK:-}
# The last pass is a 4K screen at GDK_SCALE=2, as a HiDPI desktop runs it.
for pass in 1920x1080 3840x2160 3840x2160@2; do
  [ -n "$soak_only" ] && break
  size=${pass%@*}
  if [ "$pass" != "$size" ]; then export GDK_SCALE=${pass#*@}; else unset GDK_SCALE; fi
  section "screen $size${GDK_SCALE:+ at GDK_SCALE=$GDK_SCALE}"
  bv_desktop_start "${size%x*}" "${size#*x}" || { echo "e2e bench: desktop did not start"; status=1; continue; }
  export BV_BENCH_XSERVER_PID=${BV_DESKTOP_PIDS[0]}
  if [ "$size" = 1920x1080 ]; then
    node "$here/bench.mjs" start || status=1
    node "$here/bench.mjs" gallery || status=1
    node "$here/editor.mjs" || status=1
  fi
  node "$here/bench.mjs" capture || status=1
  bv_desktop_stop
done
# A session of 100 captures, also at GDK_SCALE=2 on the 4K screen.
for run in 1920x1080:1 3840x2160:1 3840x2160:2; do
  size=${run%:*}
  scale=${run#*:}
  section "soak, screen $size, GDK_SCALE=$scale"
  bv_desktop_start "${size%x*}" "${size#*x}" || { echo "e2e bench: desktop did not start"; status=1; continue; }
  export BV_BENCH_XSERVER_PID=${BV_DESKTOP_PIDS[0]}
  GDK_SCALE=$scale BV_SOAK_CAPTURES=${soak_only:-${BV_SOAK_CAPTURES:-100}} node "$here/soak.mjs" || status=1
  bv_desktop_stop
done
section "done"
[ -s "$BV_BENCH_RESULTS" ] && node "$here/results.mjs" "$BV_BENCH_RESULTS"
rm -rf "$HOME"
exit $status
