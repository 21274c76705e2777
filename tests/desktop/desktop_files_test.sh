#!/bin/bash
# The menu entry and the software-centre entry pass their validators, and the MIME types claim
# race files and certificate collections but no other XML or JSON.
#     desktop_files_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build=$(cd "$2" && pwd)
failed=0
fail() { echo "FAIL: $*"; failed=1; }

desktop-file-validate "$source_dir/app/resources/qvr-tester.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$build"/app/*.metainfo.xml || fail "appstreamcli validate"
grep -q '^Exec=TestQVR %F$' "$source_dir/app/resources/qvr-tester.desktop" || fail "Exec takes %F"

if ! command -v update-mime-database >/dev/null || ! command -v gio >/dev/null; then
    echo "MIME matching not checked: update-mime-database or gio is missing"
    exit $failed
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/mime/packages" "$scratch/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$scratch/mime/packages/"
cp "$source_dir/app/resources/qvr-tester-mime.xml" "$scratch/mime/packages/qvr-tester.xml"
update-mime-database "$scratch/mime" || fail "update-mime-database"
files=$scratch/files
cp "$source_dir/examples/races/course.xml" "$files/race.xml"
cp "$source_dir/examples/certificates/fleet-2024.json" "$files/fleet.json"
cp "$source_dir/examples/certificates/fleet-2023.rms" "$files/fleet.rms"
printf '<?xml version="1.0"?>\n<racecourse name="x"/>\n' >"$files/other.xml"
printf '{"rmsx": [], "name": "x"}\n' >"$files/other.json"
expected=(
    "race.xml application/x-qvr-race+xml"
    "other.xml application/xml"
    "fleet.json application/x-qvr-certificates+json"
    "other.json application/json"
    "fleet.rms application/x-qvr-certificates"
)
for case in "${expected[@]}"; do
    read -r name want <<<"$case"
    got=$(XDG_DATA_HOME=$scratch XDG_DATA_DIRS=$scratch gio info -a standard::content-type \
        "$files/$name" 2>/dev/null | awk '/content-type/ {print $2}')
    [ "$got" == "$want" ] || fail "$name is $got, expected $want"
done
exit $failed
