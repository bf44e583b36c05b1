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
echo "sample quiz databank and composite quiz \"Sampler\" defined (console: /quiz/admin.html)"
