-- wrk: every request posts one ballot of the poll to the vote page, as bench/poll.sh measures it:
-- four ballots in turn, each a colour (radio button) and none, one or two ticked patterns. Keeps
-- count of the ballots sent and answered and of the 200 answers, so that the script can check
-- every accepted vote was counted. wrk stops with a ballot still in flight on some connections:
-- sent minus answered.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"

local ballots = {
  "colour=Red&pattern=Stripes&pattern=Spots",
  "colour=Blue&pattern=Spots",
  "colour=Green",
  "colour=Blue&pattern=Checks",
}
local threads = {}

function setup(thread)
  table.insert(threads, thread)
end

function init(args)
  sent, answered, accepted = 0, 0, 0
end

function request()
  sent = sent + 1
  return wrk.format(nil, nil, nil, ballots[sent % #ballots + 1])
end

function response(status, headers, body)
  answered = answered + 1
  if status == 200 then accepted = accepted + 1 end
end

function done(summary, latency, requests)
  local s, a, ok = 0, 0, 0
  for _, t in ipairs(threads) do
    s, a, ok = s + t:get("sent"), a + t:get("answered"), ok + t:get("accepted")
  end
  io.write(string.format("ballots sent %d answered %d accepted %d\n", s, a, ok))
end
