#!/usr/bin/env bash
# quorvel-cli assemble against pasmo on the same sources, whole processes, run
# alternately so that the machine's drift hits both alike: medians of the wall
# times, their ratio and peak memory, for the source Quorvel writes of a
# 16,383-byte program (the largest the calculator's editor holds), and for a
# source of about 16 KiB of code, labels and jumps written as people write
# them. The outputs are compared first. A benchmark, not a test: it fails on no time.
#
#   bash bench/compare_pasmo.sh [BUILD_FOLDER] [RUNS]
#
# BUILD_FOLDER (default build/release) is configured as a Release build when it
# holds none yet; quorvel-cli and the helpers are built there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-21}

missing=()
command -v pasmo >/dev/null || missing+=(pasmo)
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

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

peak() {
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$work/peak" "$@" >"$work/out" 2>/dev/null
    tail -n 1 "$work/peak"
  done | median
}

compare() {
  local label=$1; shift
  local quorvel=() other=()
  while [ "$1" != -- ]; do quorvel+=("$1"); shift; done
  shift; other=("$@")
  local times q o
  times=$("$build/bin/quorvel_run_alternately" "$runs" "$work/out" "${quorvel[@]}" -- "${other[@]}")
  q=$(sed -n 1p <<<"$times" | cut -d' ' -f1); o=$(sed -n 2p <<<"$times" | cut -d' ' -f1)
  printf '%-30s quorvel %7.2f ms   pasmo %7.2f ms   ratio %.2f   peak %6d KiB / %6d KiB\n' \
    "$label" "$(echo "$q / 1000" | bc -l)" "$(echo "$o / 1000" | bc -l)" "$(echo "$q / $o" | bc -l)" \
    "$(peak "${quorvel[@]}")" "$(peak "${other[@]}")"
}

# The source Quorvel writes of a random 16,383-byte program.
"$build/bin/quorvel_make_program" 16383 3 "$work/program.hex" "$work/program.bin" >/dev/null
"$cli" source "$work/program.hex" >"$work/written.asm" 2>/dev/null

# About 16 KiB of code: a routine a label, loads, jumps forward and back, calls, data.
awk 'BEGIN {
  print "\torg 9D95h"
  for (i = 0; i < 1100; i++) {
    printf "routine%d:\n\tld a,%d\n\tld hl,table%d\n\tld de,routine%d+3\n", i, i % 256, i - i % 11, (i + 1) % 1100
    printf "\tcp (ix+%d)\n\tjr nz,skip%d\n\tcall routine%d\n", i % 100, i, (i * 7) % 1100
    printf "skip%d:\n\tdjnz skip%d\n\tret\n", i, i
    if (i % 11 == 0) printf "table%d:\n\tdb \"table %d\",0,%d,%d\n\tdw routine%d,table%d\n", i, i, i % 256, (i * 3) % 256, i, i
  }
}' >"$work/code.asm"

for source in written code; do
  "$cli" assemble --bin -o "$work/$source.quorvel.bin" "$work/$source.asm" 2>/dev/null
  pasmo "$work/$source.asm" "$work/$source.pasmo.bin"
  cmp -s "$work/$source.quorvel.bin" "$work/$source.pasmo.bin" || { echo "$source.asm: the outputs differ" >&2; exit 1; }
done

echo "quorvel-cli: $cli; $runs runs each, alternating; medians of wall time (ratio = quorvel / pasmo)"
echo "and of peak memory (GNU time's %M). Both write the bytes to standard output (a file),"
echo "but for the last line, where quorvel-cli writes its file as it always does (whole into a"
echo "temporary file, flushed to the disk, renamed) and pasmo simply writes its file."
echo "written.asm: $(wc -l <"$work/written.asm") lines, code.asm: $(wc -l <"$work/code.asm") lines"
printf '\tnop\n' >"$work/one.asm"
compare "start-up (a 1-line source)" "$cli" assemble --bin -o - "$work/one.asm" -- pasmo "$work/one.asm" /dev/stdout
compare "Quorvel's source, 16,383 B" "$cli" assemble --bin -o - "$work/written.asm" -- pasmo "$work/written.asm" /dev/stdout
compare "16 KiB of code" "$cli" assemble --bin -o - "$work/code.asm" -- pasmo "$work/code.asm" /dev/stdout
compare "16 KiB of code, to a file" "$cli" assemble --bin -o "$work/q.bin" "$work/code.asm" -- pasmo "$work/code.asm" "$work/p.bin"
