// The user console's two costly pages with the real module in the host's page processor over
// the embedded store: a list page (25 rows) at page 1 and page 10, and one record viewed by its
// number (search everything, move to the number, show it), each at 1,000 and at 100,000 users.
// Both should hardly grow with the number of users: the list skips to its page and the move goes
// to the number, neither walks the results before them.
//
// The users come from one import of a generated file, so setting up 100,000 takes one session.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "host/testing/fixture.h"

namespace {

using host::bridge::Request;
using host::bridge::Response;
using host::testing::ProbeHost;

class Users {
 public:
  explicit Users(int count) : host_({}, VYN_ANNEX_MODULE) {
    {
      std::ofstream file(host_.data() / "files" / "users.txt", std::ios::binary);
      for (int i = 0; i < count; ++i) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "user%06d\tpw%d\tuser%d@example.test\tcrowd\t0\t0\t0\t0\r\n", i, i, i);
        file << line;
      }
    }
    Response r = Console({{"vynAuthenticateDB_Action", "Import Now"},
                          {"vynAuthenticateDB_ImportFilename", "users.txt"}});
    ok_ = !r.failed;
  }

  Response Console(std::vector<host::bridge::NamedValue> form) {
    Request request;
    request.path = "/admin.html";
    request.method = "POST";
    request.form = std::move(form);
    return host_.Render("<vynAuthenticateDB mode=\"admin\">", request);
  }

  bool ok() const { return ok_; }

 private:
  ProbeHost host_;
  bool ok_ = false;
};

Users& UsersOf(int count) {
  static std::map<int, std::unique_ptr<Users>> made;
  auto& users = made[count];
  if (!users) users = std::make_unique<Users>(count);
  return *users;
}

// Args: users, page.
void BM_ListPage(benchmark::State& state) {
  Users& users = UsersOf(static_cast<int>(state.range(0)));
  const std::string page = std::to_string(state.range(1));
  for (auto _ : state) {
    Response r = users.Console({{"vynAuthenticateDB_Action", "Search Now"},
                                {"Groups", "crowd"},
                                {"vynAuthenticateDB_ResultsPage", page},
                                {"vynAuthenticateDB_ResultsPerPage", "25"}});
    if (r.failed || !users.ok()) state.SkipWithError("the list failed");
  }
}
BENCHMARK(BM_ListPage)
    ->Args({1000, 1})
    ->Args({1000, 10})
    ->Args({100000, 1})
    ->Args({100000, 10})
    ->Unit(benchmark::kMillisecond);

// Args: users. The record in the middle of the table.
void BM_ViewRecord(benchmark::State& state) {
  Users& users = UsersOf(static_cast<int>(state.range(0)));
  const std::string id = std::to_string(state.range(0) / 2);
  for (auto _ : state) {
    Response r =
        users.Console({{"vynAuthenticateDB_Action", "View"}, {"vynAuthenticateDB_RecordID", id}});
    if (r.failed || !users.ok()) state.SkipWithError("the view failed");
  }
}
BENCHMARK(BM_ViewRecord)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
