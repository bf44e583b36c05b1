#!/usr/bin/env bash
# The guest book page on vynhost against the same page in PHP (nginx + PHP-FPM + PDO SQLite),
# with wrk (32 connections, keep-alive), 1,000 entries in the book, 20 shown:
#   display             GET of the first page
#   submit and display  POST of a name and a message, then the first page (bench/guestbook-post.lua)
# Both pages share one ~2 KB shell (bench/guestbook-php/shell.php). vynhost is a Release build
# (build-release/, -O2). Prints requests/s, p50 and p99 latency, CPU time per request (the server's
# processes, all threads and children: steadier than requests/s on a busy machine) and failed
# responses per run, and the vynhost/PHP ratios.
#   bench/guestbook.sh [SECONDS]     (default 10 per run; measures, never gates anything)
#   GUESTBOOK_WORKERS=N              vynhost's spare threads and PHP-FPM's processes (default 8,
#                                    vynhost's default)
#   GUESTBOOK_PHP_INDEXES=per-field  gives the PHP store one index per field, as vynhost's store
#                                    has, in place of one index on (GuestbookName, Display)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
entries=1000
workers=${GUESTBOOK_WORKERS:-8}
scripts/deps.sh build bench
root=$(pwd)

. bench/common.sh
build_release

shell_part() { php -r 'require $argv[1]; echo constant($argv[2]);' "$root/bench/guestbook-php/shell.php" "$1"; }

# --- vynhost: the same shell around the tag; the figures from its page variables.
mkdir -p "$work/site" "$work/vyn-data"
figures=$(shell_part SHELL_FIGURES | sed \
  -e "s/@COUNT@/{vynGet name='gb_ResultCount'}/; s/@FIRST@/{vynGet name='gb_FirstIndex'}/" \
  -e "s/@LAST@/{vynGet name='gb_LastIndex'}/; s/@PREV@/{vynGet name='gb_PrevPage'}/" \
  -e "s/@NEXT@/{vynGet name='gb_NextPage'}/")
tag="<vynGuestbookDB name=\"Bench\" resultsPerPage=\"20\" page=\"{vynArg name='page' default='1'}\" resultVariableName=\"gb\""
entry='<div class="entry"><p><b>{vynArg name="name"}</b></p><p>{vynArg name="message"}</p></div>'
{ shell_part SHELL_HEAD; printf '%s' "$tag mode=\"display\"></vynGuestbookDB>"; echo "$figures"
  shell_part SHELL_FOOT; } >"$work/site/display.html"
{ shell_part SHELL_HEAD; printf '%s' "$tag mode=\"submitAndDisplay\">$entry</vynGuestbookDB>"
  echo "$figures"; shell_part SHELL_FOOT; } >"$work/site/sign.html"
# The book's entries, stored through the tag: one page of $entries submit tags, rendered once.
for i in $(seq "$entries"); do
  printf '<vynGuestbookDB name="Bench" mode="submit"><div class="entry"><p><b>Visitor %d</b></p><p>Message number %d: a short line of text a visitor left in the book.</p></div></vynGuestbookDB>\n' "$i" "$i"
done >"$work/site/fill.html"
"$release"/host/vynhost render /fill.html --site "$work/site" --data "$work/vyn-data" \
  --module "$release"/module/libannex.so >/dev/null 2>&1
rm "$work/site/fill.html"

# --- PHP: the anchor pages, their store with the same entries, PHP-FPM and nginx.
mkdir -p "$work/php"
cp bench/guestbook-php/{common,shell,display,sign}.php "$work/php/"
php bench/guestbook-php/setup.php "$work/php-data.sqlite" "$entries" "${GUESTBOOK_PHP_INDEXES:-composite}"
start_php_anchor "display|sign" GUESTBOOK_DB "$work/php-data.sqlite"

start_release_vynhost "$work/site" "$work/vyn-data"

# Both servers must send the same first page, byte for byte, before anything is measured.
curl -sf -o "$work/vyn-page.html" "http://127.0.0.1:$vyn_port/display.html"
curl -sf -o "$work/php-page.html" "http://127.0.0.1:$php_port/display"
grep -q "Entries 1&ndash;20 of $entries" "$work/vyn-page.html"
cmp "$work/vyn-page.html" "$work/php-page.html"
echo "first page: $(wc -c <"$work/vyn-page.html") bytes, the same from both servers"
echo "PHP store indexes: ${GUESTBOOK_PHP_INDEXES:-composite}; vynhost: one per indexed field"
echo "$workers vynhost spare threads, $workers PHP-FPM processes"

declare -A rps
run() {  # name server url [wrk options]
  local out p50 p99 bad cpu0 cpu1 cpu requests server_pids
  if [ "$2" = vynhost ]; then server_pids=("$vyn_pid"); else server_pids=("${php_pids[@]}"); fi
  wrk -t2 -c32 -d2s "${@:4}" "$3" >/dev/null  # warm-up
  cpu0=$(cpu_ticks "${server_pids[@]}")
  out=$(wrk -t2 -c32 -d"${seconds}s" --latency "${@:4}" "$3")
  cpu1=$(cpu_ticks "${server_pids[@]}")
  requests=$(awk '/requests in/ {print $1}' <<<"$out")
  cpu=$(cpu_per_request "$cpu0" "$cpu1" "$requests")
  rps[$1 $2]=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  bad=$(awk '/Non-2xx/ {n += $NF} /Socket errors/ {gsub(/,/, ""); n += $4 + $6 + $8 + $10}
             END {print n + 0}' <<<"$out")
  printf '| %-18s | %-7s | %10s | %8s | %8s | %8s | %6s |\n' "$1" "$2" "${rps[$1 $2]}" "$p50" "$p99" \
    "$cpu" "$bad"
}
post=(-s bench/guestbook-post.lua)
echo "| run                | server  | requests/s |      p50 |      p99 | CPU us/r | failed |"
echo "|--------------------|---------|-----------:|---------:|---------:|---------:|-------:|"
run display vynhost "http://127.0.0.1:$vyn_port/display.html"
run display PHP "http://127.0.0.1:$php_port/display"
run "submit and display" vynhost "http://127.0.0.1:$vyn_port/sign.html" "${post[@]}"
run "submit and display" PHP "http://127.0.0.1:$php_port/sign" "${post[@]}"
for r in display "submit and display"; do
  awk -v a="${rps[$r vynhost]}" -v b="${rps[$r PHP]}" -v r="$r" \
    'BEGIN {printf "%s: vynhost / PHP = %.2fx\n", r, a / b}'
done
