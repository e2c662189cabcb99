#!/bin/sh
# Runs node with the given arguments. Emscripten 3.1.6's JavaScript loads its .wasm with fetch where
# there is one, and the fetch of node 18 and later takes no file path: the flag turns it off. Node 24
# refuses the flag, and comes with an emscripten that never fetches under node.
if /usr/bin/node --no-experimental-fetch -e '' 2> /dev/null; then
    exec /usr/bin/node --no-experimental-fetch "$@"
fi
exec /usr/bin/node "$@"
