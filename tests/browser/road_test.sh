#!/usr/bin/env bash
# The whole road, end to end: the workstation set-up installed silently into a new Wine
# prefix, the report program filled in and submitted (the scripted session of the demo),
# the upload received by vsftpd, taken into the store by `inbox watch` and read back from
# `inbox serve`: the report's page and its JSON, and the original archive byte for byte.
#
#   road_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
export BUILD_DIR=$1
work=$2
export WINEPREFIX="$work/prefix"
. "$repo/scripts/wine-env.sh"
. "$repo/scripts/demo-centre.sh"
address=${ROAD_ADDRESS:-127.0.0.140}

fail() { echo "FAIL: $*" >&2; exit 1; }
# A step that fails under set -e says which one it was.
set -E
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND (exit $?)" >&2' ERR
finish() {
    centre_stop
    "$repo/scripts/wine-session.sh" stop >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap finish EXIT

rm -rf "$WINEPREFIX"
mkdir -p "$work"
"$repo/scripts/wine-session.sh" start >"$work/session.log" || { cat "$work/session.log" >&2; fail "no Wine session"; }
. "$repo/scripts/wine-env.sh"
centre_start "$address" "$work/centre" 240
echo "support centre: $CENTRE_FTP on $address, $CENTRE_URL"

"$repo/tools/installer/demo-install.sh" --ftp "$address\\incoming"
"$WINE" "$BUILD_DIR/tests/gui/corvida_demo.exe" 'C:\Velmora\Corvida' 2>&1 | tr -d '\r' || fail "the submission did not succeed"

id=$(centre_wait_report 60) || { cat "$work/centre/watch.log" >&2; fail "no report reached the inbox"; }
echo "report $id in the inbox"
uploaded=$(ls "$CENTRE_FTP_ROOT"/incoming/*.zip | head -1)

/usr/bin/python3 - "$CENTRE_URL" "$id" "$uploaded" <<'PY'
import hashlib, json, sys, urllib.request
base, id, uploaded = sys.argv[1], sys.argv[2], sys.argv[3]
def get(path):
    with urllib.request.urlopen(base + path) as reply:
        return reply.read()
report = json.loads(get(f"/api/reports/{id}"))
checks = []
def check(what, ok):
    checks.append(ok)
    print(("ok   " if ok else "FAIL ") + what)
check("customer ID 90521 (the demo's test fill)", report["customerId"] == "90521")
check("27 questions in four groups", len(report["questions"]) == 27 and
      [q["title"] for q in report["questions"]][::7][:4] == ["General", "Hardware", "Software", "Performance"])
check("every question with its text", all(q["question"] for q in report["questions"]))
check("the description's subject", report["description"] and report["description"]["subject"] == "Installation Report")
check("the archive name as uploaded", report["archiveName"] == uploaded.rsplit("/", 1)[1])
check("collected files listed", len(report["files"]) > 0)
page = get(f"/reports/{id}").decode()
check("the report page shows the customer ID", "<td>90521</td>" in page)
check("the report page lays out the question groups", all(f"<h2>{g}</h2>" in page for g in ("General", "Hardware", "Software", "Performance")))
listing = get("/reports?customer_id=90521").decode()
check("the list finds it by customer ID", f'href="/reports/{id}"' in listing)
archive = get(report["archiveUrl"])
check("the original archive byte for byte", hashlib.sha256(archive).digest() == hashlib.sha256(open(uploaded, "rb").read()).digest())
first = report["files"][0]
check("a collected file downloads", len(get(first["url"])) == first["size"])
sys.exit(0 if all(checks) else 1)
PY
