#!/usr/bin/env bash
# Benchmark of the collection engine against what a technician would do by hand, measured
# side by side in one run on two generated trees: "logs", shaped like a workstation's logs
# (about 211 MB in 5,000 files, three files above 8 MiB holding 49 MB, most files under
# 100 KB, 4 % incompressible dumps), and "mixed" (about 200 MB in 5,000 files of mixed
# sizes, one in twenty incompressible). For each tree, with and without a password:
#   (a) the archive stage (gathering, then packing straight from the sources) vs Info-ZIP
#       zip -r -6 (one core) of the same tree: time and size
#   (b) a whole silent "trovel run" on a package naming the tree, from the command to its
#       exit, vs 3 s (the run's fixed pauses) + cp -r + zip -r -6 [-P] + curl -T; the peak
#       size of the run's local directory (collection folder and archive) and the run's
#       peak working set
# and once:
#   (c) UploadArchive vs curl -T to the same loopback FTP server, of a 300 MB file
#   (d) the logs tree at ten times (50,000 files, about 2 GB), password on: the run's time
#       against the 1x run's, and its peak working set against the 1x run's
# The archive stage and curl are measured twice and the best time counts. The machine may
# be shared: the ratios, each taken within this one run, are what to read. Not a test.
#   scripts/bench-engine.sh   (BUILD_DIR as elsewhere; the FTP server listens on 127.0.0.29)
#   BENCH_SKIP_10X=1 leaves out (d).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/scripts/wine-env.sh"

for tool in zip curl 7zz; do
    command -v "$tool" >/dev/null || { echo "bench: $tool missing: run scripts/deps.sh"; exit 1; }
done
BUILD_TARGETS="trovel_bench TrovelLib trovel" "$repo/scripts/build.sh" >/dev/null
bench_exe=$(find "$BUILD_DIR" -name trovel_bench.exe -print -quit)
trovel_exe=$BUILD_DIR/bin/trovel.exe

work=$BUILD_DIR/bench-engine
address=127.0.0.29
rm -rf "$work"
mkdir -p "$work"
server_pid=""
poller_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    [ -n "$poller_pid" ] && kill "$poller_pid" 2>/dev/null || true
    "$repo/scripts/wine-session.sh" stop
    rm -rf "$work"
}
trap cleanup EXIT
"$repo/scripts/wine-session.sh" start >/dev/null
. "$repo/scripts/wine-env.sh"

# make_tree <root> <mixed|logs> <copies>: the tree, <copies> times over (each copy in its
# own top folder, with its own seed).
make_tree() {
    /usr/bin/python3 - "$@" <<'PY'
import os, random, sys
root, shape, copies = sys.argv[1], sys.argv[2], int(sys.argv[3])
words = ["INFO", "WARN", "ERROR", "plate", "exposure", "drum", "laser", "queue", "job", "retry",
         "calibration", "temperature", "punch", "loader", "cassette", "focus", "spool", "done"]
random.seed(7)
lines = []
for i in range(40000):
    lines.append("2020-06-%02d %02d:%02d:%02d.%03d [%s] %s %s id=%d value=%.3f\n" % (
        random.randint(1, 30), random.randint(0, 23), random.randint(0, 59), random.randint(0, 59),
        random.randint(0, 999), random.choice(words[:3]), random.choice(words[3:]), random.choice(words[3:]),
        random.randint(0, 10**6), random.random() * 1000))
pool = "".join(lines).encode()
noise = random.randbytes(24 * 1024 * 1024)

def text(length):
    start = random.randrange(len(pool))
    return ((pool[start:] + pool) * (length // len(pool) + 2))[:length]

def dump(length):
    start = random.randrange(len(noise) - length) if length < len(noise) else 0
    return noise[start:start + length]

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)

for copy in range(copies):
    random.seed(100 + copy)
    top = os.path.join(root, "Part%02d" % copy) if copies > 1 else root
    files = 5000
    if shape == "mixed":
        # Many small logs, some medium, a few large, scaled to 200 MB; every twentieth file
        # incompressible (images, dumps).
        sizes = [random.choice([random.randint(1, 16), random.randint(16, 128), random.randint(128, 1024)])
                 if i % 50 else random.randint(1024, 8192) for i in range(files)]
        scale = 200 * 1024 * 1024 / (sum(sizes) * 1024)
        for i, size in enumerate(sizes):
            folder = os.path.join(top, "Device%02d" % (i % 25), "Logs%02d" % (i % 8))
            length = max(1, int(size * 1024 * scale))
            if i % 20 == 7:
                write(os.path.join(folder, "dump%05d.bin" % i), dump(length))
            else:
                write(os.path.join(folder, "log%05d.txt" % i), text(length))
        continue
    # logs: three rolling traces above 8 MiB (49 MB together), 200 crash dumps (4 %), and
    # the rest, most under 100 KB, in dated folders per device.
    for i, size in enumerate([12, 16, 21]):
        write(os.path.join(top, "Service", "Trace", "trace%d.log" % i), text(size * 1000 * 1000))
    small = [int(random.lognormvariate(9.6, 1.1)) + 200 for i in range(files - 203)]
    dumps = [random.randint(100, 600) * 1024 for i in range(200)]
    scale = (211 - 49) * 1000 * 1000 / (sum(small) + sum(dumps))
    for i, size in enumerate(small + dumps):
        folder = os.path.join(top, "Device%02d" % (i % 12), "2020-06-%02d" % (1 + i % 28))
        if i >= len(small):
            write(os.path.join(folder, "crash%05d.dmp" % i), dump(max(1, int(size * scale))))
        else:
            write(os.path.join(folder, "app%05d.log" % i), text(max(1, int(size * scale))))
PY
}

win() { printf 'Z:%s' "$1" | tr / '\\'; }
seconds() { date +%s.%N; }
best() { python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
engine() {  # engine <stage> <args...>: "<in-process seconds> <peak MB>" of the stage
    # Run in the work folder: the library appends its log to .\TrovelLog.txt.
    (cd "$work" && "$WINE" "$bench_exe" "$@") | awk '{print $2, $3}' | tr -d '\r'
}
linux() {  # linux <command...>: wall seconds of a Linux command
    local t0 t1
    t0=$(seconds); "$@" >/dev/null 2>&1; t1=$(seconds)
    python3 -c "print($t1 - $t0)"
}

/usr/bin/python3 "$repo/tests/support/ftp_server.py" --address "$address" --root "$work/ftp" \
    --folders incoming --pid-file "$work/ftp.pid" --lifetime 3600
server_pid=$(cat "$work/ftp.pid")

# The workstation of a whole run: its package names <tree>; <password> or "-" for none.
station=$work/station
make_station() {
    local tree=$1 password=$2 enable=1
    [ "$password" = "-" ] && { enable=0; password=""; }
    rm -rf "$station"
    mkdir -p "$station/Current"
    printf '\r\n\r\n [DIRECTORY]  \r\n\r\n Path Directory= .\\ \r\n' > "$station/Directory.ini"
    cat > "$station/Current/Current_Trovel.ini" <<EOF
[Device Version]
version=1

[CONFIGURATION]
Local Directory=$(win "$station/Collection")\\
FTP Path=$address\\incoming
Perform FTP=1
Password Enable=$enable
Password Value=$password
Computer Name=NULL
Registry Field=NULL
User Defined=BENCH-WS
Systeminfo=NULL
Region=EMEA
DEVICE Name=Bench Platesetter
Device ID=1

[SELECT PACKAGE]
0)Name=Logs
EOF
    cp "$station/Current/Current_Trovel.ini" "$station/Current/Trovel.ini"
    cat > "$station/Current/Current_Package_Logs.ini" <<EOF
[Package Version]
version=1

[FILES]
0)Filenum=0
0)Recursive=1
0)Directory=$(win "$tree")\\
0)FileFormat=*.*
EOF
    cp "$station/Current/Current_Package_Logs.ini" "$station/Current/package_Logs.ini"
}

# whole_run <tree> <password|->: "<wall s> <peak kB> <local directory peak bytes> <archive bytes>"
whole_run() {
    make_station "$1" "$2"
    rm -f "$work/ftp/incoming/"*
    mkdir -p "$station/Collection"
    # The local directory's size, every fifth of a second, while the run lasts.
    ( peak=0; while :; do
          size=$(du -sb "$station/Collection" 2>/dev/null | awk '{print $1}')
          [ -n "$size" ] && [ "$size" -gt "$peak" ] && { peak=$size; echo "$peak" > "$work/local.peak"; }
          sleep 0.2
      done ) &
    poller_pid=$!
    local t0 t1 status=0
    t0=$(seconds)
    (cd "$station" && /usr/bin/time -f '%M' -o "$work/run.rss" "$WINE" "$trovel_exe" run -p "Bench Platesetter" \
        -c "Bench Shop" -s "Benchmark" -d "whole run" >"$work/run.out" 2>&1) || status=$?
    t1=$(seconds)
    kill "$poller_pid" 2>/dev/null || true
    wait "$poller_pid" 2>/dev/null || true
    poller_pid=""
    local uploaded
    uploaded=$(ls "$work/ftp/incoming/"*.zip 2>/dev/null | head -1 || true)
    if [ "$status" -ne 0 ] || [ -z "$uploaded" ]; then
        echo "bench: trovel run failed (exit $status)" >&2; tail -5 "$work/run.out" >&2; exit 1
    fi
    echo "$(python3 -c "print($t1 - $t0)") $(tail -1 "$work/run.rss") $(cat "$work/local.peak" 2>/dev/null || echo 0)" \
         "$(stat -c %s "$uploaded")"
    rm -f "$work/local.peak"
}

# by_hand <tree> <password|->: wall seconds of 3 s + cp -r + zip -r -6 [-P] + curl -T
by_hand() {
    local t0 t1 secret=()
    [ "$2" != "-" ] && secret=(-P "$2")
    rm -rf "$work/hand" "$work/hand.zip"
    t0=$(seconds)
    cp -r "$1" "$work/hand"
    (cd "$work" && zip -r -6 -q "${secret[@]}" hand.zip hand)
    curl -sS -T "$work/hand.zip" "ftp://$address/incoming/hand.zip"
    t1=$(seconds)
    rm -rf "$work/hand" "$work/hand.zip" "$work/ftp/incoming/"*
    python3 -c "print(3 + $t1 - $t0)"
}

results=$work/results
: > "$results"
for shape in logs mixed; do
    tree=$work/$shape
    echo "bench: generating the $shape tree"
    make_tree "$tree" "$shape" 1
    echo "bench: $shape: $(($(du -sb "$tree" | awk '{print $1}') / 1048576)) MB in $(find "$tree" -type f | wc -l) files"
    for password in - bench; do
        # (a) the archive stage
        stage=(); info=()
        for run in 1 2; do
            rm -rf "$work/collect" "$work/collect.zip" "$work/info.zip"
            info+=("$(cd "$work" && linux zip -r -6 -q $([ "$password" != "-" ] && echo "-P $password") info.zip "$shape")")
            read -r seconds_ peak_ <<<"$(engine pack "$(win "$work")" "$(win "$tree")" "$password")"
            stage+=("$seconds_")
        done
        archive_bytes=$(stat -c %s "$work/collect.zip")
        info_bytes=$(stat -c %s "$work/info.zip")
        unzip -tq -P "${password#-}" "$work/collect.zip" >/dev/null || { echo "bench: the archive does not test clean"; exit 1; }
        rm -rf "$work/collect" "$work/collect.zip" "$work/info.zip"
        echo "bench: $shape password=$password archive stage ${stage[*]} s $archive_bytes bytes (peak $peak_ MB)," \
             "zip -6 ${info[*]} s $info_bytes bytes"
        # (b) the whole run
        read -r run_wall run_rss local_peak run_bytes <<<"$(whole_run "$tree" "$password")"
        [ -n "$run_bytes" ] || exit 1
        hand_wall=$(by_hand "$tree" "$password")
        echo "bench: $shape password=$password run $run_wall s (peak $run_rss kB, local directory $local_peak bytes," \
             "archive $run_bytes bytes), by hand $hand_wall s"
        echo "$shape $password $(best "${stage[@]}") $(best "${info[@]}") $archive_bytes $info_bytes $peak_" \
             "$run_wall $hand_wall $run_rss $local_peak $run_bytes" >> "$results"
    done
    [ "$shape" = logs ] || rm -rf "$tree"
done

# (c) upload, to the same loopback server
: > "$work/upload.zip"
while [ "$(stat -c %s "$work/upload.zip")" -lt $((300 * 1048576)) ]; do cat "$bench_exe" >> "$work/upload.zip"; done
truncate -s $((300 * 1048576)) "$work/upload.zip"
upload_bytes=$(stat -c %s "$work/upload.zip")
upload_engine=(); upload_curl=()
for run in 1 2; do
    upload_curl+=("$(linux curl -sS -T "$work/upload.zip" "ftp://$address/incoming/curl$run.zip")")
    read -r seconds_ _ <<<"$(engine upload "$(win "$work")" "$(win "$work/upload.zip")" "$address\\incoming")"
    upload_engine+=("$seconds_")
    cmp -s "$work/upload.zip" "$work/ftp/incoming/BENCH_2099_12_31_23_59.zip" || { echo "bench: upload differs"; exit 1; }
    rm -f "$work/ftp/incoming/"*
done
rm -f "$work/upload.zip"
echo "bench: upload ${upload_engine[*]} s, curl ${upload_curl[*]} s ($upload_bytes bytes)"

# (d) ten times the logs tree, password on
ten="-"
if [ -z "${BENCH_SKIP_10X:-}" ]; then
    rm -rf "$work/logs"
    echo "bench: generating the logs tree ten times over"
    make_tree "$work/logs10" logs 10
    echo "bench: logs x10: $(($(du -sb "$work/logs10" | awk '{print $1}') / 1048576)) MB in" \
         "$(find "$work/logs10" -type f | wc -l) files"
    read -r ten_wall ten_rss ten_local ten_bytes <<<"$(whole_run "$work/logs10" bench)"
    [ -n "$ten_bytes" ] || exit 1
    echo "bench: logs x10 password=bench run $ten_wall s (peak $ten_rss kB, local directory $ten_local bytes," \
         "archive $ten_bytes bytes)"
    ten="$ten_wall $ten_rss $ten_local $ten_bytes"
    rm -rf "$work/logs10"
fi

echo "bench: load $(uptime)"
python3 - "$results" "$(best "${upload_engine[@]}")" "$(best "${upload_curl[@]}")" "$upload_bytes" "$ten" <<'PY'
import sys
MB = 1048576
rows = [line.split() for line in open(sys.argv[1])]
ue, uc, usize = map(float, sys.argv[2:5])
print("%-6s %-8s | %-34s | %-40s | %s" % ("tree", "password", "archive stage vs zip -6 (<= 0.5x)",
                                         "whole run vs by hand (<= 0.8x)", "local directory peak / archive"))
runs = {}
for shape, password, se, zi, ab, ib, speak, rw, hw, rss, lpeak, rb in rows:
    se, zi, ab, ib, rw, hw, rss, lpeak, rb = map(float, (se, zi, ab, ib, rw, hw, rss, lpeak, rb))
    runs[(shape, password)] = (rw, rss)
    print("%-6s %-8s | %5.2f s / %5.2f s = %.2fx, size %.3fx | %6.2f s / %6.2f s = %.2fx, peak %4.0f MB |"
          " %6.1f MB / %6.1f MB = %.2fx"
          % (shape, "none" if password == "-" else "on", se, zi, se / zi, ab / ib, rw, hw, rw / hw, rss / 1024,
             lpeak / MB, rb / MB, lpeak / rb if rb else 0))
print("upload  UploadArchive %.1f MB/s, curl -T %.1f MB/s: %.2fx curl's speed (%.0f MB)"
      % (usize / MB / ue, usize / MB / uc, uc / ue, usize / MB))
if sys.argv[5] != "-":
    tw, trss, tlocal, tbytes = map(float, sys.argv[5].split())
    rw, rss = runs[("logs", "bench")]
    print("10x     logs, password on: run %.2f s = %.2fx the 1x run (target <= 10.5x); peak working set %.0f MB vs"
          " %.0f MB at 1x; local directory peak %.1f MB for a %.1f MB archive"
          % (tw, tw / rw, trss / 1024, rss / 1024, tlocal / MB, tbytes / MB))
PY
