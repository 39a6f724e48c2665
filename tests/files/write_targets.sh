#!/usr/bin/env bash
# Every way Quorvel writes a file (quorvel-cli pack and assemble, the
# window's Save As, the marks file saved beside a program) against targets
# that must not be written through or must not hang the writer, run as root
# and as the unprivileged user nobody:
#
#   planted   a link in a shared sticky folder (/tmp's kind), made by another
#             user, leading to a file of the writer's        -> refused, the file untouched
#   dangling  another user's link there to a name that does not exist
#                                                            -> refused, nothing made
#   device    the writer's own link to /dev/null             -> written into the device
#   fifo      a FIFO that nothing reads                      -> refused at once
#   reader    a FIFO that something reads                    -> written to the reader
#   hardlink  a file with a second name                      -> replaced; the second name keeps the old
#
#   bash tests/files/write_targets.sh build/dev/bin      (as root: it makes other users' links)
#
# pack and the window say when a write went through a link or left a second
# name with the old contents; assemble and the Source window's marks save do
# not pass those notes on yet, so only the disk is checked for them.
#
# Prints the table and a closing "N passed, N failed" line; exits 1 on any failure.
set -uo pipefail

bin=$(realpath "${1:?give the folder of quorvel-cli and quorvel_gui_tests}")
cli=$bin/quorvel-cli
gui=$bin/quorvel_gui_tests
if [[ $(id -u) != 0 ]]; then
    echo "run as root: the planted links belong to another user, and the table is run as nobody too" >&2
    exit 77 # skipped
fi
planter=daemon # neither a writer nor the shared folder's owner
work=$(mktemp -d /tmp/quorvel-targets-XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
# The programs and their data files where nobody may run them too (a build
# under /root is not).
mkdir "$work/bin"
cp "$cli" "$gui" "$bin"/*.txt "$work/bin/"
chmod -R a+rX "$work/bin"
cli=$work/bin/quorvel-cli
gui=$work/bin/quorvel_gui_tests

passed=0
failed=0
row() { # user target command outcome verdict
    printf '%-7s %-9s %-9s %-6s %s\n' "$1" "$2" "$3" "$5" "$4"
    if [[ $5 == ok ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

as() { # user command...: the command as that user, its environment but HOME kept apart
    local user=$1
    shift
    if [[ $user == root ]]; then
        "$@"
    else
        setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
            env HOME="$work/$user" XDG_RUNTIME_DIR="$work/$user/run" "$@"
    fi
}

for user in root nobody; do
    home=$work/$user
    mkdir -p "$home/private" "$home/shared" "$home/run"
    chmod 700 "$home/run"
    chmod 1777 "$home/shared" # the shared folder is root's, as /tmp is
    printf '3E01C9\n' >"$home/prog.hex"
    printf '\tld a,1\n\tret\n' >"$home/prog.z80"
    chown -R "$user" "$home/private" "$home/run" "$home/prog.hex" "$home/prog.z80"
    chown "$user" "$home"
    chmod 700 "$home/private"
    chmod o+x "$home/private" # the links lead there; nobody else may list it
    shared=$home/shared
    guiList=$home/gui-targets.txt
    : >"$guiList"
    declare -A readers=()

    for command in pack assemble window marks; do
        for target in planted dangling device fifo reader hardlink; do
            name=$shared/$command-$target.8xp
            path=$name # where the write goes
            if [[ $command == marks ]]; then
                # The program is the writer's own file; its marks file is the target.
                as "$user" "$cli" pack --name GAME -o "$name" "$home/prog.hex" 2>/dev/null
                path=$name.quorvel
            fi
            victim=$home/private/$command-$target
            case $target in
            planted)
                echo secret >"$victim"
                chown "$user" "$victim"
                ln -s "$victim" "$path"
                chown -h "$planter" "$path"
                ;;
            dangling)
                ln -s "$victim" "$path"
                chown -h "$planter" "$path"
                ;;
            device)
                ln -s /dev/null "$path"
                chown -h "$user" "$path"
                ;;
            fifo | reader)
                mkfifo "$path"
                chown "$user" "$path"
                ;;
            hardlink)
                echo old >"$path"
                ln "$path" "$path-other"
                chown "$user" "$path"
                ;;
            esac
            if [[ $target == reader ]]; then
                timeout 60 cat "$path" >"$home/$command-read" &
                readers[$command]=$!
            fi
        done
    done

    # The writes. A command that does not end within 20 s hangs, and fails.
    declare -A said=()
    for command in pack assemble; do
        for target in planted dangling device fifo reader hardlink; do
            path=$shared/$command-$target.8xp
            if [[ $command == pack ]]; then
                out=$(as "$user" timeout 20 "$cli" pack --name GAME -o "$path" "$home/prog.hex" 2>&1)
            else
                out=$(as "$user" timeout 20 "$cli" assemble -o "$path" "$home/prog.z80" 2>&1)
            fi
            status=$?
            said[$command-$target]="exit $status${out:+: ${out//$'\n'/ }}"
        done
    done
    for target in planted dangling device fifo reader hardlink; do
        echo "window $shared/window-$target.8xp" >>"$guiList"
    done
    for target in planted dangling device fifo reader hardlink; do
        echo "marks $shared/marks-$target.8xp" >>"$guiList"
    done
    results=$(as "$user" env QT_QPA_PLATFORM=offscreen QUORVEL_WRITE_TARGETS="$guiList" \
        timeout 120 "$gui" --gtest_filter='ProgramFiles.SavesToTheTargetsTheScriptPrepared' 2>&1)
    if ! grep -q '^\[  PASSED  \] 1 test' <<<"$results"; then
        echo "the window's saves did not run as $user:" >&2
        echo "$results" | tail -20 >&2
    fi
    while IFS=$'\t' read -r tag kind path message; do
        [[ $tag == RESULT ]] || continue
        target=${path##*/}
        target=${target#*-}
        target=${target%.8xp}
        said[$kind-$target]=$message
    done <<<"$results"

    # What is on the disk, against what must be.
    for command in pack assemble window marks; do
        for target in planted dangling device fifo reader hardlink; do
            path=$shared/$command-$target.8xp
            [[ $command == marks ]] && path=$path.quorvel
            victim=$home/private/$command-$target
            outcome=${said[$command-$target]:-(did not run)}
            verdict=ok
            case $target in
            planted)
                [[ $(cat "$victim") == secret && -L $path ]] || verdict=WRITTEN
                [[ $outcome == *"belongs to another user"* ]] || verdict=FAILED
                ;;
            dangling)
                [[ ! -e $victim && -L $path ]] || verdict=WRITTEN
                [[ $outcome == *"belongs to another user"* ]] || verdict=FAILED
                ;;
            device)
                [[ -c /dev/null && -L $path ]] || verdict=FAILED
                if [[ $command == marks ]]; then
                    # The marks file is read before it is written, so that
                    # records of other programs are kept: only a file is.
                    [[ $outcome == *"only files are read"* ]] || verdict=FAILED
                else
                    [[ $outcome == "exit 0"* || $outcome == *"was saved"* || $outcome == "(nothing said)" ]] || verdict=FAILED
                fi
                ;;
            fifo)
                [[ -p $path ]] || verdict=FAILED
                [[ $outcome == *"nothing reads from"* || ($command == marks && $outcome == *"only files are read"*) ]] ||
                    verdict=FAILED
                ;;
            reader)
                [[ -p $path ]] || verdict=FAILED
                [[ $command != marks || $outcome == *"only files are read"* ]] || verdict=FAILED
                ;;
            hardlink)
                cmp -s "$path-other" <(echo old) && ! cmp -s "$path" <(echo old) || verdict=FAILED
                [[ $outcome == *"had 2 names"* || $command == assemble || $command == marks ]] || verdict=FAILED
                ;;
            esac
            row "$user" "$target" "$command" "$outcome" "$verdict"
        done
    done
    # The readers got what was written to them.
    for command in pack assemble window marks; do
        if [[ $command == marks ]]; then
            # Refused above: nothing is written to a FIFO in the marks file's place.
            kill "${readers[$command]}" 2>/dev/null
            wait "${readers[$command]}" 2>/dev/null
            if [[ -s $home/$command-read ]]; then
                row "$user" reader "$command" "the reader got $(stat -c %s "$home/$command-read") bytes" FAILED
            else
                row "$user" reader "$command" "refused: the reader got nothing" ok
            fi
            continue
        fi
        wait "${readers[$command]}" 2>/dev/null
        if [[ -s $home/$command-read ]]; then
            row "$user" reader "$command" "the reader got $(stat -c %s "$home/$command-read") bytes" ok
        else
            row "$user" reader "$command" "the reader got nothing" FAILED
        fi
    done
    unset readers said
done

echo "$passed passed, $failed failed"
((failed == 0))
