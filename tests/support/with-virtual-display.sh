#!/usr/bin/env bash
# with-virtual-display.sh COMMAND [ARGS...]
# Runs the command on a private Xvfb display of its own. The server picks a free display
# number itself (-displayfd), so any number of these may start at once (ctest -j).
set -uo pipefail

folder=$(mktemp -d "${TMPDIR:-/tmp}/vl-display-XXXXXX")
# -noreset: a server resets each time its last client goes, and refuses connections while it
# does; a program started just after a test's short connection (or a killed copy) would then
# find no display. The server lives only as long as the command anyway.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$folder/display" 2>"$folder/xvfb.log" &
server=$!

cleanup() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$folder"
}
trap cleanup EXIT

for _ in $(seq 200); do
    [ -s "$folder/display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$folder/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done

if [ ! -s "$folder/display" ]; then
    echo "Xvfb did not report a display within 10 s" >&2
    exit 1
fi

export DISPLAY=":$(head -n 1 "$folder/display")"
"$@"
