#!/usr/bin/env bash
# Server-side time of `inbox serve`'s pages over a store of 10,000 reports (or $1):
# the list page, a search, a filter, a report page and the JSON, each answered 30 times
# in-process (no network), median and worst in milliseconds.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$repo/build}
"$repo/scripts/deps.sh" >/dev/null
if [ ! -f "$BUILD_DIR/inbox/build.ninja" ]; then
    cmake -S "$repo/inbox" -B "$BUILD_DIR/inbox" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD_DIR/inbox" --target inbox_web_bench >/dev/null
store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT
"$BUILD_DIR/inbox/web/inbox_web_bench" "$store/store" "${1:-10000}"
