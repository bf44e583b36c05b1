#!/usr/bin/env bash
# HTTP throughput of a page protected by vynAuthenticateDB, with wrk (32 connections, keep-alive):
#   1. the page without the tag;
#   2. the page with the tag, opened with HTTP Basic credentials;
#   3. the page with the tag, opened with the login cookie alone (the tag sends it again, as a
#      page with setCookie does on every login);
#   4. the page with the tag in mode "authenticateIPOnly": the tag's database session and the IP
#      test without a login, the floor under any tag that opens a database.
# The user database is the embedded SQLite store with a handful of users. Prints requests/s and
# p99 latency side by side, and each protected run as a fraction of the open page.
#   bench/auth_http.sh [SECONDS]      (default 10 per run; measures, never gates anything)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
scripts/deps.sh build bench
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vynhost annex >/dev/null

. bench/common.sh

mkdir -p "$work/site" "$work/data"
body=$(head -c 2000 /dev/zero | tr '\0' 'x')
page() {  # file tag
  printf '<!DOCTYPE html>\n<html><body>%s<p>%s</p></body></html>\n' "$2" "$body" >"$work/site/$1"
}
page open.html ''
page protected.html '<vynAuthenticateDB mode="authenticate" group="members" setCookie="true">'
page ip.html '<vynAuthenticateDB mode="authenticateIPOnly" allowedIP="127.0.0.*">'
for i in 1 2 3 4 5 6 7 8; do
  page "add$i.html" "<vynAuthenticateDB mode=\"addUser\" username=\"user$i\" \
password=\"secret$i\" group=\"guests,members\">"
done

port=$(free_port)
build/host/vynhost serve --site "$work/site" --data "$work/data" --listen "127.0.0.1:$port" \
  --module build/module/libannex.so --quiet >/dev/null 2>"$work/vynhost.log" &
pids+=($!)
wait_port "$port"
base="http://127.0.0.1:$port"

for i in 1 2 3 4 5 6 7 8; do curl -fsS -o /dev/null "$base/add$i.html"; done
basic="Authorization: Basic $(printf 'user5:secret5' | base64)"
# The login cookie, as the page sends it after a Basic login: name=value up to the first ";".
cookie=$(curl -fsS -o /dev/null -D - -H "$basic" "$base/protected.html" |
  awk 'tolower($1) == "set-cookie:" {sub(/\r$/, ""); split($2, a, ";"); print a[1]; exit}')
[ -n "$cookie" ] || { echo "no login cookie from the protected page" >&2; exit 1; }
# Both ways in must open the page before they are measured.
curl -fsS -o /dev/null -H "$basic" "$base/protected.html"
curl -fsS -o /dev/null -H "Cookie: $cookie" "$base/protected.html"
[ "$(curl -s -o /dev/null -w '%{http_code}' "$base/protected.html")" = 401 ]

declare -A rps p99
run() {  # name url [header]
  local out
  if [ $# -ge 3 ]; then
    out=$(wrk -t2 -c32 -d"${seconds}s" --latency -H "$3" "$2")
  else
    out=$(wrk -t2 -c32 -d"${seconds}s" --latency "$2")
  fi
  if grep -q 'Non-2xx' <<<"$out"; then echo "$1: some answers were not 200" >&2; exit 1; fi
  rps[$1]=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99[$1]=$(awk '$1 == "99%" {print $2}' <<<"$out")
}
run open "$base/open.html"
run basic "$base/protected.html" "$basic"
run cookie "$base/protected.html" "Cookie: $cookie"
run ip "$base/ip.html"

echo "| page                           | requests/s |      p99 | vs open |"
echo "|--------------------------------|-----------:|---------:|--------:|"
for name in open basic cookie ip; do
  ratio=$(awk -v a="${rps[$name]}" -v b="${rps[open]}" 'BEGIN {printf "%.2fx", a / b}')
  case $name in
    open) label="no tag" ;;
    basic) label="vynAuthenticateDB, Basic" ;;
    cookie) label="vynAuthenticateDB, login cookie" ;;
    ip) label="vynAuthenticateDB, IP test only" ;;
  esac
  printf '| %-30s | %10s | %8s | %7s |\n' "$label" "${rps[$name]}" "${p99[$name]}" "$ratio"
done
