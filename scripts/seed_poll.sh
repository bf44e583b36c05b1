#!/usr/bin/env bash
# Defines the demo site's sample poll "Colours" through the poll console, the way a site owner
# would press its buttons: create, post arguments and responses, options, activate.
#   scripts/seed_poll.sh DATA_FOLDER [VYNHOST] [MODULE]
# The console page lives outside the demo site (examples/seed), so no visitor can reach it; the
# demo's own console (poll/admin.html) is behind the "admin" group.
set -euo pipefail
cd "$(dirname "$0")/.."
data=$1
vynhost=${2:-build/host/vynhost}
module=${3:-build/module/libannex.so}

# press ACTION NAME=VALUE...: one console request; the button's name carries the action.
press() {
  local query="1vynPollAction%3D$1=x"
  shift
  for pair in "$@"; do query+="&$pair"; done
  "$vynhost" render "/poll-console.html?$query" --site examples/seed --data "$data" \
    --module "$module" >/dev/null 2>&1
}

poll=vynPoll_PollName=Colours
press S5FXHE "$poll"
press SF2WCN "$poll" vynPoll_PostArgumentName=colour
press SF2WCN "$poll" vynPoll_PostArgumentName=pattern
for response in Red Green Blue; do
  press W11U17 "$poll" vynPoll_PostArgumentName=colour "vynPoll_ResponseName=$response"
done
for response in Stripes Spots Checks; do
  press W11U17 "$poll" vynPoll_PostArgumentName=pattern "vynPoll_ResponseName=$response"
done
# Options: total votes, 300 x 18 bars, a colour per response (Red, Green, Blue, Orange), one vote
# per browser by cookie for 30 days.
press S51XLA "$poll" vynPoll_TallyMethod=0 vynPoll_MaxBarGraphLength=300 \
  vynPoll_BarGraphWidth=18 vynPoll_ColorCycleMethod=1 vynPoll_ColorCycle1=1 \
  vynPoll_ColorCycle2=3 vynPoll_ColorCycle3=2 vynPoll_ColorCycle4=5 \
  vynPoll_CookieProtection=yes vynPoll_CookieExpiration=30 vynPoll_MaximumIPsRetained=0
press S57G3Z "$poll"
echo "sample poll \"Colours\" defined (console: /poll/admin.html)"
