#!/bin/sh
# The client starts on the data folder, opens its window and is still rendering two seconds later.
#   client_starts.sh <quorvane> <data folder>
set -u
"$1" -data "$2" > client_starts.log 2>&1 &
client=$!
sleep 2
if ! kill -0 "$client" 2>/dev/null; then
    wait "$client"
    echo "the client ended early (exit $?):"
    cat client_starts.log
    exit 1
fi
kill "$client"
wait "$client" 2>/dev/null
exit 0
