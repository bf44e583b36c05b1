#!/usr/bin/env bash
# The demo poll on vynhost against the same pages in PHP (nginx + PHP-FPM + PDO SQLite), with wrk
# (32 connections, keep-alive):
#   tally  GET of the results page: every answer as bars, then one response's bar alone
#   vote   POST of a ballot (bench/poll-vote.lua: four ballots in turn) to the page that counts it
# vynhost's poll is defined through its console (scripts/seed_poll.sh); the PHP store holds the
# same poll in one row with its counts (bench/poll-php/setup.php), and a vote reads, changes and
# writes that row in one transaction. Both servers get the same six ballots first and must then
# send the same results page byte for byte; the tally is measured on those counts, the votes
# after. Every accepted vote must be counted: after the vote run the poll's vote count has grown
# by the 200 answers, plus at most the ballots still in flight when wrk stopped.
# vynhost is a Release build (build-release/, -O2). Prints requests/s, p50 and p99 latency and
# failed responses per run, and the vynhost/PHP ratios.
#   bench/poll.sh [SECONDS]     (default 10 per run; measures, never gates anything)
#   POLL_WORKERS=N              vynhost's spare threads and PHP-FPM's processes (default 8,
#                               vynhost's default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
workers=${POLL_WORKERS:-8}
scripts/deps.sh build bench
root=$(pwd)

. bench/common.sh
build_release

shell_part() { php -r 'require $argv[1]; echo constant($argv[2]);' "$root/bench/poll-php/shell.php" "$1"; }

# --- vynhost: the same shell around the tags; the poll pressed into being through the console.
mkdir -p "$work/site" "$work/vyn-data"
{ shell_part SHELL_HEAD; printf '%s' '<vynPoll mode="collect" name="Colours">'
  shell_part SHELL_THANKS; shell_part SHELL_FOOT; } >"$work/site/vote.html"
{ shell_part SHELL_HEAD; shell_part SHELL_WHOLE; printf '%s' '<vynPoll mode="tally" name="Colours">'
  shell_part SHELL_BLUE
  printf '%s' '<vynPoll mode="tally" name="Colours" postArgumentName="colour" responseName="Blue" color="#3355cc">'
  shell_part SHELL_GRAPHS_END; shell_part SHELL_FOOT; } >"$work/site/tally.html"
# The vote count, for the check: every ballot names one colour, so the colours' bars and the
# colours' "No Response" bar add up to it.
for response in Red Green Blue "No Response"; do
  printf '<vynPoll mode="tally" name="Colours" postArgumentName="colour" responseName="%s">\n' \
    "$response"
done >"$work/site/count.html"
scripts/seed_poll.sh "$work/vyn-data" "$release"/host/vynhost "$release"/module/libannex.so

# --- PHP: the anchor pages, their store with the same poll, PHP-FPM and nginx.
mkdir -p "$work/php"
cp bench/poll-php/{common,shell,vote,tally}.php "$work/php/"
php bench/poll-php/setup.php "$work/php-data.sqlite"
start_php_anchor "vote|tally" POLL_DB "$work/php-data.sqlite"

start_release_vynhost "$work/site" "$work/vyn-data"
vyn="http://127.0.0.1:$vyn_port"
php="http://127.0.0.1:$php_port"

# The poll's vote count on each server.
vyn_votes() {
  curl -sf "$vyn/count.html" | tr -d '\r' | awk '/^\t\t\t[0-9]+$/ {n += $1} END {print n + 0}'
}
php_votes() {
  php -r '$db = new PDO("sqlite:" . $argv[1]);
          echo $db->query("SELECT vote_count FROM polls WHERE name = '\''Colours'\''")->fetchColumn();' \
    "$work/php-data.sqlite"
}

# Six ballots on each, one visitor each (no cookie), then both must send the same pages, byte for
# byte: the thank-you page and the results, whose bars include thirds of the full length.
ballots=("colour=Red&pattern=Stripes&pattern=Spots" "colour=Blue&pattern=Spots" "colour=Green"
         "colour=Blue&pattern=Checks" "colour=Green" "colour=Blue&pattern=Spots")
for b in "${ballots[@]}"; do
  curl -sf -o "$work/vyn-vote.html" -d "$b" "$vyn/vote.html"
  curl -sf -o "$work/php-vote.html" -d "$b" "$php/vote"
done
cmp "$work/vyn-vote.html" "$work/php-vote.html"
curl -sf -o "$work/vyn-tally.html" "$vyn/tally.html"
curl -sf -o "$work/php-tally.html" "$php/tally"
grep -q 'width="99.999999"' "$work/vyn-tally.html"
cmp "$work/vyn-tally.html" "$work/php-tally.html"
[ "$(vyn_votes)" = 6 ] && [ "$(php_votes)" = 6 ]
echo "results page: $(wc -c <"$work/vyn-tally.html") bytes, the same from both servers"
echo "$workers vynhost spare threads, $workers PHP-FPM processes"

declare -A rps wrk_out label=([vyn]=vynhost [php]=PHP)
run() {  # name server (vyn or php) url [wrk options]
  local out p50 p99 bad
  wrk -t2 -c32 -d2s "${@:4}" "$3" >/dev/null  # warm-up
  sleep 1  # the warm-up's last requests finish before anything is counted
  before=$($2_votes)
  out=$(wrk -t2 -c32 -d"${seconds}s" --latency "${@:4}" "$3")
  wrk_out[$1 $2]=$out
  rps[$1 $2]=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  bad=$(awk '/Non-2xx/ {n += $NF} /Socket errors/ {gsub(/,/, ""); n += $4 + $6 + $8 + $10}
             END {print n + 0}' <<<"$out")
  printf '| %-5s | %-7s | %10s | %8s | %8s | %6s |\n' "$1" "${label[$2]}" "${rps[$1 $2]}" "$p50" "$p99" "$bad"
}
# Every 200 answer of the vote run was counted; the ballots wrk left in flight may have been.
check_votes() {  # server
  local sent answered accepted after counted
  read -r sent answered accepted < <(awk '/^ballots sent/ {print $3, $5, $7}' <<<"${wrk_out[vote $1]}")
  sleep 1
  after=$($1_votes)
  counted=$((after - before))
  printf '%s: %d votes counted, %d accepted (200), %d in flight when wrk stopped\n' \
    "${label[$1]}" "$counted" "$accepted" "$((sent - answered))"
  if [ "$counted" -lt "$accepted" ] || [ "$counted" -gt "$((accepted + sent - answered))" ]; then
    echo "${label[$1]}: the vote count does not match the accepted votes" >&2
    exit 1
  fi
}
vote=(-s bench/poll-vote.lua)
echo "| run   | server  | requests/s |      p50 |      p99 | failed |"
echo "|-------|---------|-----------:|---------:|---------:|-------:|"
run tally vyn "$vyn/tally.html"
run tally php "$php/tally"
run vote vyn "$vyn/vote.html" "${vote[@]}"
vyn_report=$(check_votes vyn)
run vote php "$php/vote" "${vote[@]}"
php_report=$(check_votes php)
echo "$vyn_report"
echo "$php_report"
for r in tally vote; do
  awk -v a="${rps[$r vyn]}" -v b="${rps[$r php]}" -v r="$r" \
    'BEGIN {printf "%s: vynhost / PHP = %.2fx\n", r, a / b}'
done
