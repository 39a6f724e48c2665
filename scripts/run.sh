#!/usr/bin/env bash
# Builds Quorvel and starts the desktop program. Extra arguments go to the program.
set -euo pipefail
# A file named relative to where the script was started stays that file after the cd.
args=()
for argument in "$@"; do
  if [[ "$argument" != -* && "$argument" != /* && -e "$argument" ]]; then
    argument="$PWD/$argument"
  fi
  args+=("$argument")
done
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF
cmake --build build/release
if [ -x build/release/bin/quorvel ]; then
  exec build/release/bin/quorvel "${args[@]}"
fi
exec build/release/bin/quorvel-cli --help
