#!/usr/bin/env bash
# TestQVR answers --help and --version on standard output with status 0, without a window or a
# display; a wrong option gets the usage on standard error and status 2.
# usage: program_command_line.sh TESTQVR VERSION
set -u
program=$1 version=$2
failures=0
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# expect STATUS STDOUT-PATTERN STDERR-PATTERN -- ARGS...   (an empty pattern: nothing printed)
expect() {
  local status=$1 out_pattern=$2 err_pattern=$3
  shift 4
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" >"$out" 2>"$err"
  local got=$?
  local what="TestQVR $*"
  if [ "$got" -ne "$status" ]; then
    echo "FAIL: $what: status $got, expected $status"; failures=$((failures + 1))
  fi
  for stream in out err; do
    local file pattern
    if [ $stream = out ]; then file=$out pattern=$out_pattern; else file=$err pattern=$err_pattern; fi
    if [ -z "$pattern" ]; then
      [ -s "$file" ] && { echo "FAIL: $what: unexpected std$stream:"; cat "$file"; failures=$((failures + 1)); }
    elif ! grep -qE "$pattern" "$file"; then
      echo "FAIL: $what: std$stream does not match /$pattern/:"; cat "$file"; failures=$((failures + 1))
    fi
  done
}

# A wrong option is found once the toolkit has taken its own, so it needs a platform.
expect_offscreen() { QT_QPA_PLATFORM=offscreen expect "$@"; }

expect 0 '^usage: TestQVR \[FILE\]' '' -- --help
expect 0 '^  -h, --help' '' -- -h
expect 0 '^  --version' '' -- race.xml --help
expect 0 "^TestQVR ${version//./\\.} \\(QVR scoring module [0-9.]+\\)\$" '' -- --version
expect_offscreen 2 '' '^TestQVR: unknown option --fast$' -- --fast
expect_offscreen 2 '' '^usage: TestQVR' -- --fast

# Without a display (and a platform that needs one) the program says so instead of aborting.
no_display='^TestQVR: no display: set DISPLAY, or use the `qvr` tool$'
platform=${QT_QPA_PLATFORM-}
unset QT_QPA_PLATFORM
expect 1 '' "$no_display" -- race.xml
[ -n "$platform" ] && export QT_QPA_PLATFORM=$platform
QT_QPA_PLATFORM=xcb expect 1 '' "$no_display" -- race.xml

[ "$failures" -eq 0 ] && echo "TestQVR command line: all cases pass"
exit $((failures > 0))
