#!/bin/bash
# The Debian package holds exactly the installed files and names its run-time dependencies.
#     deb_package_test.sh BUILD_DIR VERSION
# Status 77 (skipped) without the Debian packaging tools.
set -u
build=$(cd "$1" && pwd)
version=$2
for tool in dpkg-deb dpkg-shlibdeps cpack; do
    if ! command -v $tool >/dev/null; then
        echo "skipped: $tool is missing (apt-get install dpkg-dev)"
        exit 77
    fi
done
failed=0
fail() { echo "FAIL: $*"; failed=1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Made in a folder of its own, so that the build tree's own package stays as it is.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack"; exit 1; }
deb=$scratch/out/qvr-tester_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$scratch/out"; fail "no $(basename "$deb")"; exit 1; }

dpkg -x "$deb" "$scratch/root"
actual=$(cd "$scratch/root" && find . -type f | sed 's|^\./||' | sort)
expected=$(sort <<'LIST'
usr/bin/TestQVR
usr/bin/qvr
usr/bin/qvr-online
usr/bin/qvr-plot
usr/share/applications/qvr-tester.desktop
usr/share/bash-completion/completions/qvr
usr/share/icons/hicolor/128x128/apps/qvr-tester.png
usr/share/icons/hicolor/16x16/apps/qvr-tester.png
usr/share/icons/hicolor/22x22/apps/qvr-tester.png
usr/share/icons/hicolor/24x24/apps/qvr-tester.png
usr/share/icons/hicolor/256x256/apps/qvr-tester.png
usr/share/icons/hicolor/32x32/apps/qvr-tester.png
usr/share/icons/hicolor/48x48/apps/qvr-tester.png
usr/share/icons/hicolor/64x64/apps/qvr-tester.png
usr/share/man/man1/TestQVR.1.gz
usr/share/man/man1/qvr.1.gz
usr/share/metainfo/io.github.qvr_tester.QVRTester.metainfo.xml
usr/share/mime/packages/qvr-tester.xml
usr/share/qvr-tester/info.txt
LIST
)
[ "$actual" == "$expected" ] || fail "files differ from the expected list:
$(diff <(echo "$expected") <(echo "$actual"))"

[ "$(dpkg-deb -f "$deb" Package)" == "qvr-tester" ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" == "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libcurl4 libpng16-16 qt6-qpa-plugins; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
"$scratch/root/usr/bin/qvr" --version | grep -q "^qvr $version " || fail "the packaged qvr does not run"
exit $failed
