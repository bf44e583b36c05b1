#!/usr/bin/env bash
# Builds the module and the host and starts vynhost on the demo site with the embedded store.
#   VYN_PORT   port to listen on (default 8080); VYN_DATA  data folder (default ./data)
# The first run writes $VYN_DATA/vynhost.toml with a fresh administrator password for the
# preferences page (user "admin") and prints it, and defines the sample poll (scripts/seed_poll.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vynhost annex
port=${VYN_PORT:-8080}
data=${VYN_DATA:-$(pwd)/data}
mkdir -p "$data"
config="$data/vynhost.toml"
if [ ! -f "$config" ]; then
  password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
  umask 077
  cat >"$config" <<TOML
# vynhost configuration for the demo site (written by scripts/run.sh)
admin_password = "$password"

[[region]]
name = "members"
prefixes = ["/members/"]
TOML
  echo "preferences page: user admin, password $password (in $config)"
fi
if [ ! -f "$data/.poll-seeded" ]; then
  scripts/seed_poll.sh "$data" && touch "$data/.poll-seeded"
fi
echo "serving examples/site at http://127.0.0.1:$port/ (data in $data)"
exec build/host/vynhost serve --site examples/site --data "$data" --listen "127.0.0.1:$port" \
  --module build/module/libannex.so --config "$config"
