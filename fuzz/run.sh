#!/usr/bin/env bash
# Runs the fuzz targets built in BUILD/fuzz, each for SECONDS, and fails when
# any of them finds something.
#   fuzz/run.sh BUILD SECONDS [TARGET...]      (default: every target)
# Per target, under BUILD/fuzz: corpus/TARGET/ keeps the inputs found so far
# (a later run goes on from them), findings/TARGET/ gets every crash-*,
# timeout-* (an input slower than FUZZ_TIMEOUT seconds, default 10) and
# oom-* input, and logs/TARGET.log the whole output. Rerun one finding with
# BUILD/fuzz/fuzz_TARGET FILE.
set -uo pipefail
build=${1:?usage: run.sh BUILD SECONDS [TARGET...]}
seconds=${2:?usage: run.sh BUILD SECONDS [TARGET...]}
shift 2
timeout=${FUZZ_TIMEOUT:-10}
dir=$build/fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for program in "$dir"/fuzz_*; do targets+=("${program##*/fuzz_}"); done
fi

failed=()
for target in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$target" "$dir/findings/$target" "$dir/logs"
  log=$dir/logs/$target.log
  # The corpus folder first: new inputs go there, the seeds stay as built.
  "$dir/fuzz_$target" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/$target/" \
    "$dir/corpus/$target" "$dir/seeds/$target" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $status -eq 0 ]; then
    printf '%-18s %10s runs in %ss, nothing found\n' "$target" "${runs:-?}" "$seconds"
  else
    failed+=("$target")
    printf '%-18s %10s runs: FOUND (status %d), see %s and %s\n' "$target" "${runs:-?}" "$status" \
      "$log" "$dir/findings/$target/"
    grep -m 3 -E '^(==[0-9]+==ERROR|.*runtime error|SUMMARY|fuzz: broken|ALARM)' "$log" | sed 's/^/    /'
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
