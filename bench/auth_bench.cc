// The authentication tag's own work per request, with the host and the store taken out: the
// access gate against a scripted host and user records kept in memory. What a protected page
// costs beyond this is the host's and the store's (bench/auth_http.sh measures the whole).
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/cipher.h"
#include "module/fake_host.h"
#include "tags/authenticate/authenticate_internal.h"
#include "tags/authenticate/user_table_fake.h"

namespace tags::authenticate {
namespace {

using module::Host;
using module::testing::FakeHost;
using testing::UserTable;

const char kPage[] = "/members/index.html";

std::string Cipher(const std::string& text) {
  return EncryptText(VYNAuthenticationKey(), text.c_str()).CString();
}

// A page with a group and the login cookie, 50 users, the visitor being the 25th.
struct Gate {
  Gate() : table(&fake) {
    fake.tag_name = "vynAuthenticateDB";
    fake.cgi = {{"REMOTE_ADDR", "10.0.0.1"}, {"SCRIPT_NAME", kPage}};
    fake.parameters = {{"group", {"guests,members"}},
                       {"setCookie", {"true"}},
                       {"allowedIP", {"10.*"}},
                       {"deniedIP", {"192.168.*"}}};
    for (int i = 0; i < 50; ++i) {
      const std::string n = std::to_string(i);
      table.Add({{"Username", "user" + n},
                 {"Password", Cipher("secret" + n)},
                 {"Groups", "members"},
                 {"Start Date", "0"},
                 {"End Date", "0"},
                 {"Start Time", "0"},
                 {"End Time", "0"}});
    }
  }
  VYNCode Run() {
    fake.calls.clear();
    fake.headers.clear();
    Host host(table.Context());
    module::DatabaseHost db = host.Database();
    module::DatabaseHandle handle = 1;
    return Authenticate(UserDatabase{host, db, &handle});
  }
  FakeHost fake;
  UserTable table;
};

void BM_BasicLogin(benchmark::State& state) {
  Gate gate;
  gate.fake.cgi["REMOTE_USER"] = "user25";
  gate.fake.cgi["AUTH_TYPE"] = "secret25";
  for (auto _ : state) {
    if (gate.Run() != VYN_OK) state.SkipWithError("refused");
  }
}
BENCHMARK(BM_BasicLogin);

void BM_CookieLogin(benchmark::State& state) {
  Gate gate;
  gate.fake.cookies[kPage] = Cipher("user25__,__secret25");
  for (auto _ : state) {
    if (gate.Run() != VYN_OK) state.SkipWithError("refused");
  }
}
BENCHMARK(BM_CookieLogin);

void BM_IpTestOnly(benchmark::State& state) {
  Gate gate;
  for (auto _ : state) {
    Host host(gate.table.Context());
    gate.fake.calls.clear();
    benchmark::DoNotOptimize(IpTest(host, true));
  }
}
BENCHMARK(BM_IpTestOnly);

}  // namespace
}  // namespace tags::authenticate

BENCHMARK_MAIN();
