#!/bin/bash
# The generated bash completion offers what qvr's help table lists, by command, option and file
# type; the manual pages are clean roff and name every command.
#     completion_and_manuals_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
docs=$build/cli/docs
failed=0
fail() { echo "FAIL: $*"; failed=1; }

commands=$("$build/cli/qvr" --help | awk '$1 == "qvr" && $2 ~ /^[a-z]/ && $2 != "help" {print $2}' | sort -u)
[ -n "$commands" ] || fail "qvr --help lists no commands"

# shellcheck source=/dev/null
source "$docs/qvr"
offers() {  # offers WORD... : what Tab offers for the last word, sorted, one line
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _qvr
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' '
}
expect() {  # expect "OFFERED " WORD...
    local want=$1 got
    shift
    got=$(offers "$@")
    [ "$got" == "$want" ] || fail "'${*}<Tab>': expected [$want], got [$got]"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir folder
touch race.xml fleet.json fleet.rms chart.png

for command in $commands; do
    [[ " $(offers qvr "${command:0:3}") " == *" $command "* ]] || fail "qvr ${command:0:3}<Tab> does not offer $command"
done
cases=(
    "score |qvr|sc"
    "--help --version |qvr|--"
    "curves expedition polar |qvr|export|"
    "csv opencpn predictwind qtvlm |qvr|export|polar|fleet.json|--format|"
    "folder race.xml |qvr|score|"
    "folder race.xml |qvr|score|race.xml|-o|"
    "--help --json -o |qvr|score|-"
    "chart.png folder |qvr|plot|fleet.json|--polar|-o|"
    "|qvr|plot|fleet.json|--boat|"
    "chart.png fleet.json fleet.rms folder race.xml |qvr|list|"
    "set |qvr|credentials|"
    "compare |qvr|help|comp"
)
for case in "${cases[@]}"; do
    IFS='|' read -r -a words <<<"$case|"
    expect "${words[0]}" "${words[@]:1}"
done

for page in qvr.1 TestQVR.1; do
    [ -s "$docs/$page.gz" ] || fail "$page.gz is missing"
    warnings=$(groff -man -ww -z -Tutf8 "$docs/$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
for command in $commands; do
    grep -qx "\.SS $command" "$docs/qvr.1" || fail "qvr.1 has no section for $command"
done
text=$(groff -man -Tutf8 -P -cbu "$docs/TestQVR.1" 2>/dev/null)
[[ $text == *"--version"* && $text == *"TestQVR [FILE]..."* ]] || fail "TestQVR.1 lacks its usage or options"
exit $failed
