-- wrk: every request submits the printed 20-question quiz to the grading page, as
-- bench/quiz-grading.sh measures it, under an ID no other request uses (thread number and count),
-- with answers in mixed letter case. Keeps count of the submissions sent, answered and accepted
-- (200), so that the script can check that every accepted one was stored exactly once.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"

local threads = {}
local names = {}
for line in io.lines(os.getenv("QUIZ_NAMES")) do table.insert(names, line) end
local answers = ""
for i, name in ipairs(names) do
  answers = answers .. "&" .. name .. "=" .. (i % 2 == 0 and "b" or "A")
end

function setup(thread)
  thread:set("number", #threads + 1)
  table.insert(threads, thread)
end

function init(args)
  sent, answered, accepted = 0, 0, 0
end

function request()
  sent = sent + 1
  return wrk.format(nil, nil, nil, "vynQuiz_LastName=Student&vynQuiz_FirstName=Bench&vynQuiz_ID=t" ..
    number .. "-" .. sent .. answers)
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
  io.write(string.format("submissions sent %d answered %d accepted %d\n", s, a, ok))
end
