#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build (make test-asan builds them)
# over its committed corpus and the bombs.
#   run.sh BUILD runs N      each target for N executions, one after another (make test)
#   run.sh BUILD seconds S   each target for S seconds, FUZZ_PARALLEL at a time (make fuzz)
# New inputs go to BUILD/fuzz/corpus, crashes to BUILD/fuzz/findings, logs to
# BUILD/fuzz/logs. Any finding fails the run.
set -uo pipefail
build=$(cd "$1" && pwd)
mode=$2
amount=$3
parallel=${FUZZ_PARALLEL:-1}
here=$(cd "$(dirname "$0")" && pwd)
out=$build/fuzz
mkdir -p "$out/corpus" "$out/findings" "$out/logs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

case $mode in
  runs) limit=(-runs="$amount") ;;
  seconds) limit=(-max_total_time="$amount") ;;
  *) echo "usage: run.sh BUILD runs N | run.sh BUILD seconds S" >&2; exit 2 ;;
esac

targets=()
for exe in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$exe" ] && targets+=("$(basename "$exe")")
done
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets in $build/tests/fuzz" >&2
  exit 1
fi

corpora() {
  local name=${1#fuzz_}
  case $name in
    decode_any) echo "$here"/corpus/decode_* "$here/bombs" ;;
    decode_*) echo "$here/corpus/$name" "$here/bombs" ;;
    *) echo "$here/corpus/$name" ;;
  esac
}

run_one() {
  local target=$1
  mkdir -p "$out/corpus/$target"
  # shellcheck disable=SC2046
  "$build/tests/fuzz/$target" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -artifact_prefix="$out/findings/$target-" -print_final_stats=1 \
    "$out/corpus/$target" $(corpora "$target") >"$out/logs/$target.log" 2>&1
}

failed=()
running=0
for target in "${targets[@]}"; do
  if ((parallel > 1)); then
    (run_one "$target" || touch "$out/logs/$target.failed") &
    running=$((running + 1))
    if ((running >= parallel)); then
      wait -n
      running=$((running - 1))
    fi
  else
    run_one "$target" || touch "$out/logs/$target.failed"
  fi
done
wait

for target in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$target.log" | grep -o '[0-9]*$' || true)
  if [ -f "$out/logs/$target.failed" ]; then
    rm -f "$out/logs/$target.failed"
    failed+=("$target")
    echo "fuzz: $target FAILED after ${runs:-?} executions (log: $out/logs/$target.log)"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$out/logs/$target.log" | head -n 8 | sed 's/^/    /'
  else
    echo "fuzz: $target ${runs:-?} executions, no finding"
  fi
done
echo "fuzz: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
