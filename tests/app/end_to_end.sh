#!/usr/bin/env bash
# The real program on a real X server (a virtual one): TestQVR starts with the example race and
# collection, its window appears under its caption, "E&xit" is chosen with the keyboard (Alt+F,
# X), and the program ends with status 0 having written its recent-files list beside itself.
# Skipped (status 77) only where no X server can be started.
# usage: end_to_end.sh TESTQVR INFO_TXT EXAMPLES_FOLDER
set -u
program=$1 info=$2 examples=$3

for tool in xvfb-run Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed, so no X server can be started"
    exit 77
  fi
done

# The program runs from a folder of its own, so the list it writes beside itself is this test's.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/TestQVR"
cp "$info" "$work/info.txt"
race="$work/course.xml"
cp "$examples/races/course.xml" "$race"
collection="$examples/certificates/fleet-2024.json"

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
# Runs inside the X session: $1 the work folder, then the program's arguments.
set -u
work=$1
shift
touch "$work/xserver-started"
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$work/TestQVR" "$@" 2>"$work/stderr.txt" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^KTR QVR Module Tester \(v\. ' | head -n 1)
if [ -z "$window" ]; then
  echo "FAIL: no window titled \"KTR QVR Module Tester (v. ...)\" within 60 s"
  kill "$pid" 2>/dev/null
  exit 1
fi
echo "window: $(xdotool getwindowname "$window")"
sleep 1  # the children open after the window shows
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key x
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the program still runs 30 s after E&xit"
  kill "$pid"
  exit 1
fi
wait "$pid"
status=$?
echo "program status: $status"
exit "$status"
SESSION
chmod +x "$work/session.sh"

xvfb-run -a -s "-screen 0 1600x1000x24" "$work/session.sh" "$work" "$race" "$collection"
status=$?
if [ ! -e "$work/xserver-started" ]; then
  echo "SKIP: the X server (Xvfb) could not be started"
  exit 77
fi
[ -s "$work/stderr.txt" ] && { echo "the program's standard error:"; cat "$work/stderr.txt"; }
if [ "$status" -ne 0 ]; then
  echo "FAIL: status $status"
  exit 1
fi
recent="$work/TestQVR_recent.txt"
if [ ! -e "$recent" ]; then
  echo "FAIL: no recent-files list beside the program"
  exit 1
fi
if [ "$(cat "$recent")" != "$race"$'\r' ]; then
  echo "FAIL: the recent-files list should hold the race alone, with CR LF; it holds:"
  od -c "$recent" | head
  exit 1
fi
echo "PASS: status 0, recent-files list: $race"
