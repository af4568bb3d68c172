# Sourced by the demo and by the whole-road test: the support centre on one loopback
# address. vsftpd (a real FTP server) receives the uploads in "incoming", `inbox watch`
# takes each archive into a store once it is complete, `inbox serve` shows the store.
# Uses repo and BUILD_DIR; vsftpd needs root (without it the Python test server stands in).
#
#   centre_start ADDRESS FOLDER LIFETIME_SECONDS   → CENTRE_URL, CENTRE_FTP_ROOT, CENTRE_STORE
#   centre_wait_report SECONDS                     → prints the first report's id
#   centre_stop [--keep-serve]                     → ends what centre_start started
CENTRE_INBOX=${CENTRE_INBOX:-$BUILD_DIR/inbox/inbox}
centre_pids=()

centre_start() {
    local address=$1 folder=$2 lifetime=$3
    CENTRE_FTP_ROOT="$folder/ftp"
    CENTRE_STORE="$folder/store"
    CENTRE_URL="http://$address:${CENTRE_PORT:-8080}"
    rm -rf "$folder"
    mkdir -p "$folder/ftp/incoming" "$folder/empty"
    if [ "$(id -u)" -eq 0 ] && [ -x /usr/sbin/vsftpd ]; then
        # The anonymous root stays root's and read-only (vsftpd insists); "incoming" is the
        # anonymous user's. No sandboxing: it fails inside containers.
        chmod 755 "$folder" "$folder/ftp" "$folder/empty"
        chown ftp "$folder/ftp/incoming"
        cat > "$folder/vsftpd.conf" <<END
listen=YES
listen_address=$address
listen_port=21
background=NO
anonymous_enable=YES
local_enable=NO
no_anon_password=YES
ftp_username=ftp
write_enable=YES
anon_upload_enable=YES
anon_umask=022
anon_root=$folder/ftp
secure_chroot_dir=$folder/empty
pasv_enable=YES
pasv_address=$address
connect_from_port_20=NO
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
xferlog_enable=YES
vsftpd_log_file=$folder/vsftpd.log
END
        setsid timeout "$lifetime" /usr/sbin/vsftpd "$folder/vsftpd.conf" >"$folder/vsftpd.out" 2>&1 </dev/null &
        centre_pids+=($!)
        CENTRE_FTP="vsftpd"
    else
        /usr/bin/python3 "$repo/tests/support/ftp_server.py" --address "$address" --root "$folder/ftp" \
            --folders incoming --pid-file "$folder/ftp.pid" --lifetime "$lifetime"
        centre_pids+=("$(cat "$folder/ftp.pid")")
        CENTRE_FTP="the Python test server (vsftpd needs root)"
    fi
    local i
    for i in $(seq 250); do
        (exec 3<>"/dev/tcp/$address/21") 2>/dev/null && break
        sleep 0.02
    done
    (exec 3<>"/dev/tcp/$address/21") 2>/dev/null || { echo "centre: no FTP server on $address" >&2; cat "$folder/vsftpd.out" >&2; return 1; }

    # --keep: the received archives stay in the upload folder as well, to be looked at.
    "$CENTRE_INBOX" --store "$CENTRE_STORE" --keep --settle 500 watch "$folder/ftp/incoming" >"$folder/watch.log" 2>&1 &
    centre_pids+=($!)
    for i in $(seq 100); do
        [ -f "$CENTRE_STORE/inbox.sqlite" ] && break
        sleep 0.05
    done
    "$CENTRE_INBOX" --store "$CENTRE_STORE" serve --listen "$address:${CENTRE_PORT:-8080}" >"$folder/serve.log" 2>&1 &
    CENTRE_SERVE_PID=$!
    centre_pids+=($CENTRE_SERVE_PID)
    for i in $(seq 100); do
        curl -sf -o /dev/null "$CENTRE_URL/style.css" && return 0
        sleep 0.05
    done
    echo "centre: inbox serve did not answer on $CENTRE_URL" >&2
    cat "$folder/serve.log" >&2
    return 1
}

centre_wait_report() {
    local seconds=$1 i id
    for i in $(seq $((seconds * 5))); do
        id=$(curl -sf "$CENTRE_URL/api/reports" | /usr/bin/python3 -c \
            'import json,sys; r=json.load(sys.stdin)["reports"]; print(r[0]["id"] if r else "")' 2>/dev/null || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

centre_stop() {
    local pid
    for pid in "${centre_pids[@]}"; do
        [ "${1:-}" = "--keep-serve" ] && [ "$pid" = "${CENTRE_SERVE_PID:-}" ] && continue
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${centre_pids[@]}"; do
        [ "${1:-}" = "--keep-serve" ] && [ "$pid" = "${CENTRE_SERVE_PID:-}" ] && continue
        wait "$pid" 2>/dev/null || true
    done
    centre_pids=()
}
