#!/usr/bin/env bash
# quorvel-cli run beside quorvel-cli decompile on the same program, whole
# processes, run alternately so that the machine's drift hits both alike:
# medians of the wall times and their ratio. The program clears the screen,
# fills the home screen with 128 characters of text and returns: loading the
# tables, setting the calculator up, the run and its outcome, against listing
# the same bytes. A benchmark, not a test: it fails on no time.
#
#   bash bench/compare_run.sh [BUILD_FOLDER] [RUNS]
#
# BUILD_FOLDER (default build/release) is configured as a Release build when it
# holds none yet; quorvel-cli and the helper are built there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-41}

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvel-cli quorvel_run_alternately >/dev/null
cli=$build/bin/quorvel-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ClrLCDFull, HomeUp, PutS of 128 letters, ret.
{
  printf 'EF4045EF584521A29DEF0A45C9'
  for i in $(seq 0 127); do printf '%02X' $((65 + i % 26)); done
  printf '00\n'
} >"$work/fill.hex"
"$cli" run --text "$work/fill.hex" | head -2 >&2

times=$("$build/bin/quorvel_run_alternately" "$runs" "$work/out" "$cli" run "$work/fill.hex" -- "$cli" decompile "$work/fill.hex")
r=$(sed -n 1p <<<"$times" | cut -d' ' -f1); d=$(sed -n 2p <<<"$times" | cut -d' ' -f1)
echo "quorvel-cli: $cli; $runs runs each, alternating; medians of wall time"
printf 'run       %7.2f ms   peak %6d KiB\n' "$(echo "$r / 1000" | bc -l)" "$(sed -n 1p <<<"$times" | cut -d' ' -f2)"
printf 'decompile %7.2f ms   peak %6d KiB\n' "$(echo "$d / 1000" | bc -l)" "$(sed -n 2p <<<"$times" | cut -d' ' -f2)"
printf 'ratio run / decompile %.2f\n' "$(echo "$r / $d" | bc -l)"
