#!/bin/sh
# The Windows programs in a console, under wine: ctest gives them pipes, but
# inside a pseudo-terminal (util-linux's script) wine gives them a console.
#   windows_console_check.sh WORK_FOLDER WINE bitloom.exe bitloom_tests.exe
# Checks that a name beyond ASCII shows as itself (WriteConsoleW, whatever
# the code page), that Ctrl-C removes the image file the start-up check made
# and ends the run with STATUS_CONTROL_C_EXIT, and that the console is
# refused as the image. Exits 77 (skipped) without script.
set -u
work=$1 wine=$2 exe=$3 tests=$4
command -v script >/dev/null 2>&1 || { echo "skipped: no script (util-linux) to make a pty"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0
fail() { echo "FAILED: $*"; failed=1; }
# What the console showed, without the terminal's escapes: wine's console
# moves the cursor over a blank instead of writing one.
screen() { sed 's/\x1b\[1\?C/ /g; s/\x1b\[[0-9;?]*[A-Za-z]//g; s/\r//g' "$1"; }
# Runs the words in a pty; its stdin goes to the console's keyboard.
# script starts them with $SHELL -c, and a shell that stays to wait (dash
# does, bash doesn't) is in the pty's process group too: the Ctrl-C reaches
# that group as SIGINT, which wine turns into a console event but which kills
# the shell, and script then reports the shell's 130 instead of the
# program's status. exec leaves no shell behind.
in_pty() { timeout 120 script -qec "exec $1" /dev/null; }

# 1. A name beyond ASCII in a message, on the console. The bytes of a
# UTF-8 "Ü" read in code page 437 would show as "├£".
name='Überprüfung ü.ini'
in_pty "'$wine' '$exe' -c '$name'" </dev/null >console.out 2>&1
status=$?
[ "$status" = 2 ] || fail "a missing data file: status $status, not 2"
screen console.out | grep -qF "can't open '$name'" ||
  fail "the console didn't show '$name': $(screen console.out)"

# 2. The unit test of the console branch, in a console this time.
in_pty "'$wine' '$tests' --gtest_filter=WindowsConsole.AConsoleGetsUtf16 --gtest_color=no" </dev/null >unit.out 2>&1 ||
  fail "WindowsConsole.AConsoleGetsUtf16: $(screen unit.out)"
screen unit.out | grep -q '^\[       OK \] WindowsConsole.AConsoleGetsUtf16' ||
  fail "WindowsConsole.AConsoleGetsUtf16 didn't pass in a console: $(screen unit.out)"

# 3. Ctrl-C while bitloom waits for its data on the console: the image file
# it made goes, and the status is 0xC000013A, which wine hands to Linux cut
# to its low byte, 0x3A (58).
{
  i=0
  while [ ! -e quorvel.bin ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
  sleep 1
  printf '\003'
  sleep 3
} | in_pty "'$wine' '$exe' -c - -o quorvel.bin" >ctrl-c.out 2>&1
status=$?
[ "$status" = 58 ] || fail "Ctrl-C: status $status, not 58 (0xC000013A): $(screen ctrl-c.out)"
[ ! -e quorvel.bin ] || fail "Ctrl-C left quorvel.bin behind"

# 4. The console as the image: refused, as standard output is.
printf '[Main]\npack = bank1\n' >bitloom.ini
in_pty "'$wine' '$exe' -o CON" </dev/null >con.out 2>&1
status=$?
[ "$status" = 2 ] || fail "-o CON: status $status, not 2"
screen con.out | grep -qF "argument -o/--output: 'CON' is the console" ||
  fail "-o CON: $(screen con.out)"

[ $failed = 0 ] && echo "passed: the console's text, Ctrl-C and -o CON"
exit $failed
