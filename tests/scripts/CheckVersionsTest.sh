#!/usr/bin/env bash
# scripts/check-versions.sh against a stand-in dpkg-query that reports chosen versions;
# the version comparison is the real dpkg's.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
. "$repo/scripts/versions.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
# dpkg-query -W -f=FORMAT PACKAGE: "installed VERSION" from $FAKE_PACKAGES ("package version" lines).
version=$(awk -v p="${!#}" '$1 == p { print $2 }' "$FAKE_PACKAGES")
[ -n "$version" ] || exit 1
printf 'installed %s' "$version"
STUB
chmod +x "$work/bin/dpkg-query"

failures=0
# run NAME EXPECTED_RC [TEXT...]: the table in $work/packages; every TEXT must be in stderr.
run() {
    local name=$1 expected=$2
    shift 2
    local rc=0
    FAKE_PACKAGES="$work/packages" PATH="$work/bin:$PATH" "$repo/scripts/check-versions.sh" 2>"$work/err" || rc=$?
    if [ "$rc" -ne "$expected" ]; then
        echo "FAIL $name: exit $rc, expected $expected; said: $(cat "$work/err")"
        failures=$((failures + 1))
        return
    fi
    for text in "$@"; do
        if ! grep -qF -- "$text" "$work/err"; then
            echo "FAIL $name: no \"$text\" in: $(cat "$work/err")"
            failures=$((failures + 1))
        fi
    done
    echo "ok   $name"
}
# every package at its minimum, then with one line replaced or removed
table() { for pair in $MINIMUM_VERSIONS; do echo "${pair%%=*} ${pair#*=}"; done; }

table >"$work/packages"
run "every package at its minimum" 0

# Versions as Debian 12 and its updates name them: revisions, +dfsg, +deb12uN, +bN.
table | sed -e 's/^g++-mingw-w64-x86-64-posix .*/g++-mingw-w64-x86-64-posix 12.2.0-14+deb12u1+25.2+b1/' \
    -e 's/^libz-mingw-w64-dev .*/libz-mingw-w64-dev 1.2.13+dfsg-1/' \
    -e 's/^osslsigncode .*/osslsigncode 2.5-4/' \
    -e 's/^libssl-dev .*/libssl-dev 3.0.17-1~deb12u2/' >"$work/packages"
run "Debian 12 version strings" 0

table | sed 's/^wine64 .*/wine64 7.0~repack-10/' >"$work/packages"
run "an older wine64" 1 "wine64 7.0~repack-10" "8.0~repack-4"

table | sed 's/^cmake .*/cmake 3.25.0-1/' >"$work/packages"
run "a cmake just below" 1 "cmake 3.25.0-1" "3.25.1"

table | grep -v '^googletest ' >"$work/packages"
run "googletest missing" 1 "googletest is not installed"

[ "$failures" -eq 0 ]
