#!/usr/bin/env bash
# Alt+F4 on the host asks "Exit the Lumaset software?"; Escape keeps it running; Alt+F4 again and Return end it
# with exit code 0. Screenshots go to $CORVANE_E2E_SHOTS when it is set.
set -u
source "$CORVANE_E2E_LIB/common.sh"
make_sandbox

bin=${CORVANE_BIN_DIR:?}
[ -x "$bin/Corvane" ] || fail "no host at $bin/Corvane"
shots=${CORVANE_E2E_SHOTS:-}

# Window ids of the host's visible windows, one a line.
host_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | sort; }

# wait_question <pid> <main-window>: prints the id of a visible host window other than the main one.
wait_question() {
    local pid=$1 main=$2 w
    for _ in $(seq 1 200); do
        for w in $(host_windows "$pid"); do
            [ "$w" != "$main" ] && { echo "$w"; return 0; }
        done
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# wait_question_gone <pid> <main-window>
wait_question_gone() {
    local pid=$1 main=$2
    for _ in $(seq 1 200); do
        [ "$(host_windows "$pid")" = "$main" ] && return 0
        sleep 0.1
    done
    return 1
}

"$bin/Corvane" >"$SANDBOX/host.log" 2>&1 &
pid=$!
main=$(wait_window "$pid" 30) || fail "the host showed no window"
note "host window $main"

key "$main" alt+F4
question=$(wait_question "$pid" "$main") || fail "Alt+F4 showed no question"
name=$(xdotool getwindowname "$question")
[ "$name" = "TipDialogWithButtom" ] || fail "the question window is \"$name\", not the tip dialog"
read -r qw qh < <(xwininfo -id "$question" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[ "$qw x $qh" = "320 x 168" ] || fail "the question is $qw x $qh, not 320 x 168"
[ -n "$shots" ] && import -window root "$shots/exit-question.png"

key "$question" Escape
wait_question_gone "$pid" "$main" || fail "Escape did not close the question"
kill -0 "$pid" 2>/dev/null || fail "the host ended after Escape"
host_windows "$pid" | grep -qx "$main" || fail "the main window went away after Escape"
note "Escape kept the host"

key "$main" alt+F4
question=$(wait_question "$pid" "$main") || fail "the second Alt+F4 showed no question"
key "$question" Return
wait_exit "$pid" 60
[ "$EXIT_CODE" -eq 0 ] || fail "the host ended with $EXIT_CODE, not 0"
note "Return ended the host with 0"
