#!/usr/bin/env bash
# Runs every benchmark and prints its figures; nothing is asserted.
# BV_BENCH_SOAK=<n>: only the sessions of n captures (bench/e2e/run.sh).
set -uo pipefail
build=${1:?usage: bench/run.sh <builddir>}
status=0
for exe in "$build"/bench/*/*_bench; do
  [ -x "$exe" ] && [ -z "${BV_BENCH_SOAK:-}" ] || continue
  echo "== $(basename "$exe")"
  "$exe" --benchmark_counters_tabular=true || status=1
done
for script in "$(dirname "$0")"/*/run.sh; do
  [ -x "$script" ] || continue
  echo "== ${script#"$(dirname "$0")"/}"
  "$script" "$build" || status=1
done
exit $status
