#!/usr/bin/env bash
# Interrupts quorvel-cli's writes with SIGINT, SIGTERM and SIGKILL at random
# moments, to an ordinary file and to a file with a second name (a hard
# link), and checks after each run that the target holds either its old
# contents or the new ones whole, that the second name still holds the old,
# and that no hidden temporary file (.qv-*) is left beside it. A few runs
# under an ignored SIGHUP (nohup) must complete their write.
#
#   bash tests/files/signal_loop.sh build/dev/bin/quorvel-cli [RUNS PER CASE, default 50] [named]
#
# With "named" (as root), the loop runs where /proc is hidden (a mount
# namespace of its own), so the writes take the other route: a hidden named
# temporary file that the signal handlers remove.
#
# Prints one line per case and a closing "N passed, N failed" line; exits 1 on
# any torn target or leftover after SIGINT/SIGTERM. Leftovers after SIGKILL
# are counted, not failed: no handler runs for it (where the file system has
# O_TMPFILE, the file has no name until it replaces the target, so there are none).
set -uo pipefail

cli=$(realpath "${1:?give the path of quorvel-cli}")
runs=${2:-50}
if [[ ${3:-} == named ]]; then
    exec unshare --mount sh -c 'mount -t tmpfs none /proc && exec bash "$0" "$1" "$2" hidden' \
        "$(realpath "$0")" "$cli" "$runs"
fi
[[ ${3:-} == hidden ]] && echo "the writes name their temporary files (/proc is hidden)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Nearly 8 MiB of new hex digits (the most quorvel-cli reads), so that a write
# takes long enough to be hit half way; the old contents are of another length
# and byte, so a mix shows.
head -c $((8 * 1024 * 1024 - 2)) /dev/zero | tr '\0' 'C' | sed 's/CC/C9/g' >new-input.hex
"$cli" pack -o new.hex new-input.hex || exit 2
head -c $((3 * 1024 * 1024)) /dev/zero | tr '\0' '0' >old.hex

# How long one write takes, to spread the signals over it.
start=$(date +%s%N)
"$cli" pack -o timed.hex new-input.hex
took_ms=$((($(date +%s%N) - start) / 1000000 + 1))
echo "one write takes about ${took_ms} ms"

# Until the process pid holds its temporary file open (nameless under /proc,
# or a .qv-* name in the folder), so that the signal lands in the write and
# not in the reading of the input that comes before it; or until it ends.
wait_for_the_write() {
    local pid=$1
    for ((j = 0; j < 3000; j++)); do
        kill -0 "$pid" 2>/dev/null || return
        compgen -G '.qv-*' >/dev/null && return
        ls -l "/proc/$pid/fd" 2>/dev/null | grep -q -- "$work/#" && return
        sleep 0.001
    done
}

passed=0
failed=0
kill_leftovers=0
for kind in ordinary hardlink; do
    for signal in INT TERM KILL; do
        torn=0 leftovers=0 completed=0 interrupted=0
        for ((i = 0; i < runs; i++)); do
            rm -f target.hex other.hex .qv-*
            cp old.hex target.hex
            [[ $kind == hardlink ]] && ln target.hex other.hex
            # A background job of a script starts with SIGINT ignored; the
            # write is to meet it at its default action, as from a terminal.
            env --default-signal=INT,TERM,HUP "$cli" pack -o target.hex new-input.hex 2>/dev/null &
            pid=$!
            # Half the signals anywhere in the run, half during the write.
            if ((i % 2)); then
                wait_for_the_write "$pid"
                delay=$((RANDOM % 4))
            else
                delay=$((RANDOM % (took_ms + 5)))
            fi
            sleep "$(printf '0.%03d' "$delay")"
            kill -s "$signal" "$pid" 2>/dev/null
            if wait "$pid" 2>/dev/null; then completed=$((completed + 1)); else interrupted=$((interrupted + 1)); fi
            if cmp -s target.hex new.hex || cmp -s target.hex old.hex; then :; else torn=$((torn + 1)); fi
            if [[ $kind == hardlink ]] && ! cmp -s other.hex old.hex; then torn=$((torn + 1)); fi
            left=$(find . -maxdepth 1 -name '.qv-*' | wc -l)
            leftovers=$((leftovers + left))
        done
        verdict=passed
        if ((torn > 0)) || { [[ $signal != KILL ]] && ((leftovers > 0)); }; then verdict=failed; fi
        [[ $signal == KILL ]] && kill_leftovers=$((kill_leftovers + leftovers))
        printf '%-8s SIG%-4s runs %3d: interrupted %3d, completed %3d, torn %d, hidden files left %d: %s\n' \
            "$kind" "$signal" "$runs" "$interrupted" "$completed" "$torn" "$leftovers" "$verdict"
        if [[ $verdict == passed ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    done
done

# nohup: SIGHUP ignored by the caller stays ignored, and the write completes.
lost=0
for ((i = 0; i < 10; i++)); do
    rm -f target.hex .qv-*
    cp old.hex target.hex
    (trap '' HUP; exec "$cli" pack -o target.hex new-input.hex) 2>/dev/null &
    pid=$!
    sleep "$(printf '0.%03d' $((RANDOM % (took_ms + 5))))"
    kill -s HUP "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null && cmp -s target.hex new.hex || lost=$((lost + 1))
done
printf 'ignored  SIGHUP runs  10: writes lost %d: %s\n' "$lost" "$([[ $lost == 0 ]] && echo passed || echo failed)"
if ((lost == 0)); then passed=$((passed + 1)); else failed=$((failed + 1)); fi

echo "hidden files left after SIGKILL: $kill_leftovers"
echo "$passed passed, $failed failed"
((failed == 0))
