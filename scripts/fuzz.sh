#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each one for a bounded time, one after another, then prints the
# executions of every target. Not part of the test run.
#
#   bash scripts/fuzz.sh                   every target, 60 s each
#   bash scripts/fuzz.sh 300               every target, 300 s each
#   bash scripts/fuzz.sh 30 decompile ...  only the targets named
#   FUZZ_SECONDS=120 bash scripts/fuzz.sh  the time can also come from the environment
#
# Each target starts from its committed seeds in fuzz/corpus/<target>/; inputs it
# finds go to build/fuzz/corpus/<target>/ (kept between runs, never committed)
# and an input that fails is written to fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

# What this script needs beyond the ordinary build: clang and its libFuzzer runtime.
bash scripts/setup-debian.sh fuzz

all_targets=($(sed -n 's/^  \([a-z_]*\))\{0,1\}$/\1/p' fuzz/targets.cmake))
targets=("${@:-${all_targets[@]}}")
for target in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $target "* ]] || { echo "unknown fuzz target: $target (known: ${all_targets[*]})" >&2; exit 2; }
done

cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_FUZZ=ON -DQUORVEL_GUI=OFF -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

summary=()
failed=0
for target in "${targets[@]}"; do
  scratch=build/fuzz/corpus/$target
  artifacts=fuzz/artifacts/$target
  log=build/fuzz/logs/$target.log
  mkdir -p "$scratch" "$artifacts" "$(dirname "$log")"
  echo "== $target: ${seconds}s"
  start=$(date +%s)
  status=0
  # New inputs go to the first folder (the scratch one); the seeds are only read.
  build/fuzz/bin/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$scratch" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  elapsed=$(( $(date +%s) - start ))
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2 || true)
  if [ "$status" -eq 0 ]; then
    result=ok
  else
    result="FAILED (exit $status; see $log and $artifacts/)"
    failed=1
    grep -m 1 -E 'ERROR|check failed|runtime error' "$log" || true
  fi
  summary+=("$(printf '%-20s %12s executions %6ss %8s edges  %s' "$target" "${executions:-?}" "$elapsed" "${coverage:-?}" "$result")")
done

echo
echo "Fuzz run, ${seconds}s per target:"
printf '%s\n' "${summary[@]}"
exit "$failed"
