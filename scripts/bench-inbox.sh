#!/usr/bin/env bash
# Benchmark of the support centre's inbox (not a test): ingest of many small report
# archives, ingest of one large archive, and `inbox list` over many reports.
#   scripts/bench-inbox.sh [SMALL=1000] [LIST=10000] [LARGE_MB=500]
# Works in build/bench-inbox/ (removed at the end unless KEEP=1).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
small=${1:-1000}
list=${2:-10000}
large_mb=${3:-500}
. "$repo/scripts/wine-env.sh"
BUILD_TARGETS=reportmodel BUILD_INBOX=1 "$repo/scripts/build.sh" >/dev/null
inbox="$BUILD_DIR/inbox/inbox"
work="$BUILD_DIR/bench-inbox"
rm -rf "$work" && mkdir -p "$work"
[ "${KEEP:-}" = 1 ] || trap 'rm -rf "$work"' EXIT

# Archives as the workstation packs them (zip -P with the password marker), each report a
# different customer and device.
make_small() {  # FOLDER FIRST COUNT
    /usr/bin/python3 - "$repo/inbox/tests" "$@" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import make_archives as m
folder, first, count = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
os.makedirs(folder, exist_ok=True)
for i in range(first, first + count):
    m.workstation_zip(os.path.join(folder, f"WS{i:05d}_2026_12_13_04_00.zip"),
                      report=m.report_ini(customer=f"Customer {i}", serial=f"SN-{i:05d}"))
PY
}

seconds() { echo "$EPOCHREALTIME"; }
elapsed() { python3 -c "print(f'{$2 - $1:.2f}')"; }

echo "== $small small archives"
make_small "$work/small" 0 "$small"
bytes=$(du -sb "$work/small" | cut -f1)
t0=$(seconds); "$inbox" --store "$work/store" ingest "$work/small" >/dev/null; t1=$(seconds)
s=$(elapsed "$t0" "$t1")
echo "ingest: $s s for $small archives ($bytes bytes), $(python3 -c "print(f'{$small/$s:.0f}')") archives/s"

echo "== one archive of about $large_mb MB"
mkdir -p "$work/large-src/Workstation" "$work/large"
/usr/bin/python3 - "$repo/inbox/tests" "$work/large-src" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_archives as m
open(sys.argv[2] + "/Workstation/Corvidadata.ini", "wb").write(m.report_ini(customer="Large", serial="SN-LARGE"))
open(sys.argv[2] + "/WSLARGE_2026_12_13_04_00.txt", "wb").write(m.description())
PY
head -c "$((large_mb * 1024 * 1024))" /dev/urandom > "$work/large-src/Workstation/capture.bin"
touch "$work/large-src/ -PASSWORD=pavis"
(cd "$work/large-src" && zip -q -1 -r -P pavis "$work/large/WSLARGE_2026_12_13_04_00.zip" .)
size=$(stat -c %s "$work/large/WSLARGE_2026_12_13_04_00.zip")
t0=$(seconds); "$inbox" --store "$work/store" ingest "$work/large" >/dev/null; t1=$(seconds)
s=$(elapsed "$t0" "$t1")
echo "ingest: $s s for $size bytes, $(python3 -c "print(f'{$size/1048576/$s:.0f}')") MB/s"
rm -rf "$work/large-src"

more=$((list - small - 1))
if [ "$more" -gt 0 ]; then
    echo "== $more more small archives, for a store of $list reports"
    make_small "$work/more" "$small" "$more"
    t0=$(seconds); "$inbox" --store "$work/store" ingest "$work/more" >/dev/null; t1=$(seconds)
    echo "ingest: $(elapsed "$t0" "$t1") s for $more archives"
fi

echo "== inbox list over $("$inbox" --store "$work/store" list --limit 1 | tail -1 | awk '{print $3}') reports"
for args in "--limit 50" "--limit 50 --offset 5000" "--customer 'Customer 77' --limit 50" "--no-answers --limit 50" "--limit 100000"; do
    best=""
    for _ in 1 2 3; do
        t0=$(seconds); eval "\"$inbox\" --store \"$work/store\" list $args" >/dev/null; t1=$(seconds)
        s=$(elapsed "$t0" "$t1")
        best=$(python3 -c "print(min(float('$s'), float('${best:-1e9}')))")
    done
    echo "list $args: ${best} s (best of 3, whole process)"
done
