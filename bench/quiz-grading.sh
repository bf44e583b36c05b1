#!/usr/bin/env bash
# Grading a 20-question composite quiz on vynhost against the same grading in PHP (nginx +
# PHP-FPM + PDO SQLite, bench/quiz-php/), with wrk: 32 connections submitting at once, each
# submission under its own ID (bench/quiz-grade.lua). vynhost's quiz is made through its console
# the way an author makes it: twenty databank questions, the composite quiz "Bench" generated
# from them (2 points each: the generation form takes whole points), then printed with the name and ID inputs (which makes the grade
# table and its answer key). The PHP store holds the same questions. After each run every
# accepted submission must be stored exactly once: the grade rows equal the 200 answers, plus at
# most the submissions still in flight when wrk stopped.
# vynhost is a Release build (build-release/, -O2). Prints grades/s, p50 and p99 latency and
# failed responses per server, and the vynhost/PHP ratio.
#   bench/quiz-grading.sh [SECONDS]   (default 10; measures, never gates anything)
#   QUIZ_WORKERS=N                    vynhost's spare threads and PHP-FPM's processes (default 8)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
workers=${QUIZ_WORKERS:-8}
scripts/deps.sh build bench

. bench/common.sh
build_release
vynhost=build-release/host/vynhost
module=build-release/module/libannex.so

# --- vynhost: the quiz pressed into being through the console.
mkdir -p "$work/site" "$work/vyn-data" "$work/seed"
printf '%s' '<vynQuiz mode="admin">' >"$work/seed/console.html"
printf '%s' '<p>Your score: <vynQuiz name="Bench"></p>' >"$work/site/grade.html"
press() {  # ACTION NAME=VALUE...
  local page="/console.html?1vynQuizAction%3D$1=x" args=()
  shift
  for pair in "$@"; do args+=(--arg "$pair"); done
  "$vynhost" render "$page" --site "$work/seed" --data "$work/vyn-data" --module "$module" \
    "${args[@]}" >/dev/null 2>&1
}
press RAP35V vynQuiz_Category=Bench
for i in $(seq 20); do
  press VQIIPZ vynQuiz_Category=Bench vynQuiz_Difficulty=1 vynQuiz_Answer=B \
    "vynQuiz_Question=Question $i" vynQuiz_AnswerCount=4 vynQuiz_AnswerChoiceA=one \
    vynQuiz_AnswerChoiceB=two vynQuiz_AnswerChoiceC=three vynQuiz_AnswerChoiceD=four
done
press WASZTH vynQuiz_QuizName=Bench
press R17OM0 vynQuiz_QuizName=Bench vynQuiz_QuestionCount=20 vynQuiz_PointValue=2 \
  vynQuiz_Category=Bench vynQuiz_MinimumDifficulty= vynQuiz_MaximumDifficulty=
press TT3LND vynQuiz_QuizName=Bench vynQuiz_PrintFileName=bench-quiz.txt \
  vynQuiz_LastName=yes vynQuiz_ID=yes
printed=$(find "$work" -name bench-quiz.txt | head -1)
[ -n "$printed" ] || { echo "printing the quiz wrote no file" >&2; exit 1; }
grep -o 'name="[^"]*"' "$printed" | sed 's/name="//; s/"$//' | grep -v '^vynQuiz_' | sort -u \
  >"$work/names.txt"
[ "$(wc -l <"$work/names.txt")" = 20 ] || { echo "the printed quiz has no 20 questions" >&2; exit 1; }
for _ in $(seq 20); do echo B; done >"$work/answers.txt"
export QUIZ_NAMES="$work/names.txt"

# --- PHP: the same questions, PHP-FPM and nginx.
mkdir -p "$work/php"
cp bench/quiz-php/grade.php "$work/php/"
php bench/quiz-php/setup.php "$work/php-data.sqlite" "$work/names.txt" "$work/answers.txt"
start_php_anchor "grade" QUIZ_DB "$work/php-data.sqlite"
start_release_vynhost "$work/site" "$work/vyn-data"
vyn="http://127.0.0.1:$vyn_port"
php="http://127.0.0.1:$php_port"

# Stored submissions: vynhost's grade table (all but the answer key), PHP's grade rows.
vyn_grades() {
  python3 - "$work/vyn-data/store.sqlite3" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
ids = [r[0] for r in db.execute("SELECT id FROM vyn_databases WHERE name LIKE '\\_\\_VYNDB\\_\\_%' ESCAPE '\\'"
                                " AND name NOT IN ('__VYNDB__Quiz_Storage__', '__VYNDB__QuizQuestionDB__')")]
print(sum(db.execute(f'SELECT count(*) FROM "d{i}"').fetchone()[0] for i in ids) - len(ids))
PY
}
php_grades() {
  php -r '$db = new PDO("sqlite:" . $argv[1]); echo $db->query("SELECT count(*) FROM grades")->fetchColumn();' \
    "$work/php-data.sqlite"
}
# The same submission on both: the same score.
one="vynQuiz_LastName=A&vynQuiz_ID=check$(paste -sd '' <(sed 's/^/\&/; s/$/=b/' "$work/names.txt"))"
vyn_score=$(curl -sf -d "$one" "$vyn/grade.html")
php_score=$(curl -sf -d "$one" "$php/grade")
[ "$vyn_score" = "$php_score" ] || { echo "scores differ: $vyn_score / $php_score" >&2; exit 1; }
echo "one submission scores the same on both: $vyn_score"
echo "$workers vynhost spare threads, $workers PHP-FPM processes; 32 connections for ${seconds}s"

declare -A rps
echo "| server  |   grades/s |      p50 |      p99 | failed | stored check |"
echo "|---------|-----------:|---------:|---------:|-------:|--------------|"
run() {  # server (vyn or php) url
  local before after out sent answered accepted p50 p99 bad stored
  sleep 1
  before=$($1_grades)
  out=$(wrk -t2 -c32 -d"${seconds}s" --latency -s bench/quiz-grade.lua "$2")
  sleep 1
  after=$($1_grades)
  read -r sent answered accepted < <(awk '/^submissions sent/ {print $3, $5, $7}' <<<"$out")
  rps[$1]=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  bad=$(awk '/Non-2xx/ {n += $NF} /Socket errors/ {gsub(/,/, ""); n += $4 + $6 + $8 + $10}
             END {print n + 0}' <<<"$out")
  stored=$((after - before))
  if [ "$stored" -lt "$accepted" ] || [ "$stored" -gt "$((accepted + sent - answered))" ]; then
    echo "$1: $stored stored for $accepted accepted" >&2
    exit 1
  fi
  printf '| %-7s | %10s | %8s | %8s | %6s | %d of %d ok |\n' "$1" "${rps[$1]}" "$p50" "$p99" "$bad" \
    "$stored" "$accepted"
}
run vyn "$vyn/grade.html"
run php "$php/grade"
awk -v a="${rps[vyn]}" -v b="${rps[php]}" 'BEGIN {printf "vynhost / PHP = %.2fx\n", a / b}'
