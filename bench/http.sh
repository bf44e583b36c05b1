#!/usr/bin/env bash
# HTTP throughput of vynhost against nginx, with wrk (32 connections, keep-alive):
#   1. a 2 KB static page served by nginx;
#   2. the same file served by vynhost as a static file;
#   3. the same page with one trivial host tag (vynDate), processed by vynhost;
#   4. and 5. the static page of 1. and 2. over HTTPS (TLS 1.3, one self-signed P-256
#      certificate shared by both servers; the handshake happens once per connection).
# Prints requests/s, p99 latency and each server's resident size after its run, then the
# vynhost/nginx ratios.
#   bench/http.sh [SECONDS]      (default 10 per run; measures, never gates anything)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
scripts/deps.sh build bench
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vynhost annex >/dev/null

. bench/common.sh

mkdir -p "$work/site" "$work/data" "$work/nginx/logs"
body=$(head -c 2000 /dev/zero | tr '\0' 'x')
printf '<!DOCTYPE html>\n<html><body><p>%s</p></body></html>\n' "$body" >"$work/site/static.txt"
printf '<!DOCTYPE html>\n<html><body><p>%s</p><p><vynDate></p></body></html>\n' "${body:0:1980}" \
  >"$work/site/tag.html"
chmod -R a+rX "$work/site"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj /CN=127.0.0.1 -keyout "$work/tls.key" -out "$work/tls.pem" 2>/dev/null
chmod a+r "$work/tls.key"

# Resident size of a process and its children (nginx's workers), in kB.
rss_kb() { { ps -o rss= -p "$1"; ps -o rss= --ppid "$1" || true; } | awk '{s += $1} END {print s}'; }

nginx_port=$(free_port)
nginx_tls_port=$(free_port)
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
error_log $work/nginx/logs/error.log;
pid $work/nginx/nginx.pid;
events { worker_connections 1024; }
http {
  access_log off;
  types { text/plain txt; }
  server {
    listen 127.0.0.1:$nginx_port;
    listen 127.0.0.1:$nginx_tls_port ssl;
    ssl_certificate $work/tls.pem;
    ssl_certificate_key $work/tls.key;
    root $work/site;
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
pids+=($!)
nginx_pid=$!
wait_port "$nginx_port"

vyn_port=$(free_port)
vyn_tls_port=$(free_port)
cat >"$work/vynhost.toml" <<TOML
https_listen = "127.0.0.1:$vyn_tls_port"
tls_certificate = "$work/tls.pem"
tls_key = "$work/tls.key"
TOML
build/host/vynhost serve --site "$work/site" --data "$work/data" --listen "127.0.0.1:$vyn_port" \
  --module build/module/libannex.so --config "$work/vynhost.toml" --quiet \
  >/dev/null 2>"$work/vynhost.log" &
pids+=($!)
vyn_pid=$!
wait_port "$vyn_port"

run() {  # name url pid
  local out rps p99 rss
  out=$(wrk -t2 -c32 -d"${seconds}s" --latency "$2")
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  rss=$(( $(rss_kb "$3") / 1024 ))
  printf '| %-26s | %10s | %8s | %6s MB |\n' "$1" "$rps" "$p99" "$rss"
  eval "rps_$4=$rps"
}

echo "| run                        |  requests/s |      p99 |   RSS     |"
echo "|----------------------------|------------:|---------:|----------:|"
run "nginx static (2 KB)" "http://127.0.0.1:$nginx_port/static.txt" "$nginx_pid" nginx
run "vynhost static (2 KB)" "http://127.0.0.1:$vyn_port/static.txt" "$vyn_pid" vyn
run "vynhost page + vynDate" "http://127.0.0.1:$vyn_port/tag.html" "$vyn_pid" tag
wait_port "$vyn_tls_port"
run "nginx static HTTPS" "https://127.0.0.1:$nginx_tls_port/static.txt" "$nginx_pid" nginx_tls
run "vynhost static HTTPS" "https://127.0.0.1:$vyn_tls_port/static.txt" "$vyn_pid" vyn_tls
echo
awk -v a="$rps_vyn" -v b="$rps_nginx" -v c="$rps_tag" -v d="$rps_vyn_tls" -v e="$rps_nginx_tls" \
  'BEGIN { printf "vynhost/nginx: static %.2fx, page + vynDate %.2fx, static HTTPS %.2fx\n", a/b, c/b, d/e }'
