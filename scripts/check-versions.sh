#!/usr/bin/env bash
# Fails, naming each one, when a package of MINIMUM_VERSIONS (scripts/versions.sh) is
# missing or older than the version the project was measured with.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/versions.sh"

failed=0
for pair in $MINIMUM_VERSIONS; do
    package=${pair%%=*}
    wanted=${pair#*=}
    installed=$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$package" 2>/dev/null || true)
    case "$installed" in
    "installed "*) installed=${installed#installed } ;;
    *)
        echo "deps: $package is not installed (wanted $wanted or later)" >&2
        failed=1
        continue
        ;;
    esac
    if ! dpkg --compare-versions "$installed" ge "$wanted"; then
        echo "deps: $package $installed is installed, $wanted or later is wanted (apt-get install --only-upgrade $package)" >&2
        failed=1
    fi
done
exit $failed
