#!/usr/bin/env bash
# Builds the module and the host and starts vynhost on the demo site with the embedded store.
#   VYN_PORT   port to listen on (default 8080); VYN_DATA  data folder (default ./data)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/host/vynhost ]; then
  echo "vynhost is not built yet; the module is at build/module/libannex.so" >&2
  exit 1
fi
port=${VYN_PORT:-8080}
data=${VYN_DATA:-$(pwd)/data}
mkdir -p "$data"
echo "serving examples/site at http://127.0.0.1:$port/ (data in $data)"
exec build/host/vynhost serve --site examples/site --data "$data" --listen "127.0.0.1:$port" \
  --module build/module/libannex.so
