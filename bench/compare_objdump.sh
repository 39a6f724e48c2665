#!/usr/bin/env bash
# quorvel-cli decompile against GNU objdump (binutils-z80) on the same programs,
# whole processes, run alternately so that the machine's drift hits both alike:
# medians of the wall times, their ratio, peak memory, start-up (decode 00
# against objdump on a 1-byte file) and, under all of them, what starting each
# process costs (--version). A benchmark, not a test: it fails on no time.
#
#   bash bench/compare_objdump.sh [BUILD_FOLDER] [RUNS]
#
# BUILD_FOLDER (default build/release) is configured as a Release build when it
# holds none yet; quorvel-cli and the program generator are built there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-15}

objdump=z80-unknown-coff-objdump
missing=()
command -v "$objdump" >/dev/null || missing+=(binutils-z80)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]}"
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvel-cli quorvel_make_program quorvel_run_alternately >/dev/null
cli=$build/bin/quorvel-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Peak resident memory in KiB as GNU time reports it, the median of three runs.
peak() {
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$work/peak" "$@" >"$work/out" 2>/dev/null
    tail -n 1 "$work/peak"
  done | median
}

# One comparison: label, then the quorvel command and the objdump command,
# split by --. The launcher starts them alternately with posix_spawn (a shell
# would add more to a 5 ms process than the work measured) and gives the
# median wall time of each, in microseconds, on a line of its own.
compare() {
  local label=$1; shift
  local quorvel=() other=()
  while [ "$1" != -- ]; do quorvel+=("$1"); shift; done
  shift; other=("$@")
  local times q o
  times=$("$build/bin/quorvel_run_alternately" "$runs" "$work/out" "${quorvel[@]}" -- "${other[@]}")
  q=$(sed -n 1p <<<"$times" | cut -d' ' -f1); o=$(sed -n 2p <<<"$times" | cut -d' ' -f1)
  printf '%-22s quorvel %8.2f ms   objdump %8.2f ms   ratio %.2f   peak %6d KiB / %6d KiB\n' \
    "$label" "$(echo "$q / 1000" | bc -l)" "$(echo "$o / 1000" | bc -l)" "$(echo "$q / $o" | bc -l)" \
    "$(peak "${quorvel[@]}")" "$(peak "${other[@]}")"
}

for bytes in 16383 1048576; do
  "$build/bin/quorvel_make_program" "$bytes" 3 "$work/p$bytes.hex" "$work/p$bytes.bin" >/dev/null
done
printf '\x00' >"$work/one.bin"

echo "quorvel-cli: $cli; $runs runs each, alternating, listing to a file;"
echo "medians of wall time (ratio = quorvel / objdump) and of peak memory (GNU time's %M)"
# What starting each process costs before any work: the floor under every
# other line, the same for a 1-byte program and a 16 KiB one.
compare "process (--version)" "$cli" --version -- "$objdump" --version
compare "start-up (decode 00)" "$cli" decode 00 -- "$objdump" -D -b binary -m z80 "$work/one.bin"
compare "16,383 bytes" "$cli" decompile "$work/p16383.hex" -- "$objdump" -D -b binary -m z80 "$work/p16383.bin"
compare "1 MiB" "$cli" decompile "$work/p1048576.hex" -- "$objdump" -D -b binary -m z80 "$work/p1048576.bin"
