#!/usr/bin/env bash
# Fills the demo site's quiz databank through the quiz console, the way a quiz author would press
# its buttons: two categories with their questions (one of them answered by typing a word), then
# the composite quiz "Sampler" drawn at random from both.
#   scripts/seed_quiz.sh DATA_FOLDER [VYNHOST] [MODULE]
# The console page lives outside the demo site (examples/seed), so no visitor can reach it; the
# demo's own console (quiz/admin.html) is behind the "admin" group.
set -euo pipefail
cd "$(dirname "$0")/.."
data=$1
vynhost=${2:-build/host/vynhost}
module=${3:-build/module/libannex.so}

# press ACTION NAME=VALUE...: one console request; the button's name carries the action, the
# other fields travel as form arguments.
press() {
  local page="/quiz-console.html?1vynQuizAction%3D$1=x"
  shift
  local args=()
  for pair in "$@"; do args+=(--arg "$pair"); done
  "$vynhost" render "$page" --site examples/seed --data "$data" --module "$module" \
    "${args[@]}" >/dev/null 2>&1
}

# question CATEGORY DIFFICULTY ANSWER QUESTION CHOICE...: saves a new databank question; ANSWER is
# the letter of the right choice (a question with one choice is answered by typing it).
question() {
  local category=$1 difficulty=$2 answer=$3 text=$4
  shift 4
  local fields=("vynQuiz_Category=$category" "vynQuiz_Difficulty=$difficulty"
    "vynQuiz_Answer=$answer" "vynQuiz_Question=$text" "vynQuiz_AnswerCount=$#")
  local letters=ABCDEFGH i=0
  for choice in "$@"; do
    fields+=("vynQuiz_AnswerChoice${letters:i:1}=$choice")
    i=$((i + 1))
  done
  press VQIIPZ "${fields[@]}"
}

press RAP35V vynQuiz_Category=Geography
question Geography 2 B "Which river flows through Vienna?" Rhine Danube Elbe Seine
question Geography 4 C "Which is the largest ocean?" Atlantic Indian Pacific Arctic
question Geography 6 A "Which country has the most time zones?" France Russia "United States" China
question Geography 3 A "Type the capital of Japan." Tokyo

press RAP35V vynQuiz_Category=Science
question Science 1 A "What is H2O?" Water Salt Hydrogen Oxygen
question Science 5 D "Which planet has the shortest year?" Venus Earth Mars Mercury
question Science 7 B "What does a Geiger counter measure?" Sound Radiation Pressure Light
question Science 3 A "Type the chemical symbol of gold." Au

# The quiz, then five questions of any category and difficulty, 2 points each.
press WASZTH vynQuiz_QuizName=Sampler
press R17OM0 vynQuiz_QuizName=Sampler vynQuiz_QuestionCount=5 vynQuiz_PointValue=2 \
  vynQuiz_Category= vynQuiz_MinimumDifficulty= vynQuiz_MaximumDifficulty=

# Print "Sampler" for the demo's quiz page (quiz/take.html includes the file): names, ID, start
# and end times, a 15-minute limit. The console writes beside its own page, so the print runs in a
# scratch copy of the seed site and the file is moved into the demo site; the form belongs to
# this data folder's quiz (its question keys), so each new data folder prints it again.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp examples/seed/quiz-console.html "$scratch/"
"$vynhost" render "/quiz-console.html?1vynQuizAction%3DTT3LND=x" --site "$scratch" --data "$data" \
  --module "$module" --arg vynQuiz_QuizName=Sampler --arg vynQuiz_PrintFileName=sampler-form.txt \
  --arg vynQuiz_PrintFileLayout=SingleColumn --arg vynQuiz_LastName=yes --arg vynQuiz_ID=yes \
  --arg vynQuiz_StartDate=yes --arg vynQuiz_StartTime=yes --arg vynQuiz_EndDate=yes \
  --arg vynQuiz_EndTime=yes --arg vynQuiz_TimeLimitHours=00 --arg vynQuiz_TimeLimitMinutes=15 \
  --arg vynQuiz_TimeLimitSeconds=00 >/dev/null 2>&1
mv "$scratch/sampler-form.txt" examples/site/quiz/sampler-form.txt
echo "sample quiz databank and composite quiz \"Sampler\" defined (console: /quiz/admin.html);"
echo "\"Sampler\" printed to examples/site/quiz/sampler-form.txt (take it at /quiz/take.html)"
