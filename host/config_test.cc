#include "host/config.h"

#include <gtest/gtest.h>

#include "host/testing/fixture.h"

namespace host {
namespace {

#ifdef VYN_HAVE_TOML
// The keys that decide what the server accepts from visitors, with their checks.
TEST(ConfigTest, RequestAndCookieKeys) {
  testing::TempDir dir;
  Config defaults;
  EXPECT_EQ(64u * 1024, defaults.max_value_bytes);
  EXPECT_TRUE(defaults.cookie_http_only);
  EXPECT_EQ("Lax", defaults.cookie_same_site);
  EXPECT_TRUE(defaults.trusted_origins.empty());

  testing::WriteFile(dir.path() / "good.toml",
                     "trusted_origins = [\"https://www.example.org\", \"http://127.0.0.1:8081\"]\n"
                     "max_value_bytes = 1000\n"
                     "cookie_http_only = false\n"
                     "cookie_same_site = \"Strict\"\n");
  Config config;
  ASSERT_TRUE(LoadConfigFile(dir.path() / "good.toml", &config).ok());
  EXPECT_EQ((std::vector<std::string>{"https://www.example.org", "http://127.0.0.1:8081"}),
            config.trusted_origins);
  EXPECT_EQ(1000u, config.max_value_bytes);
  EXPECT_FALSE(config.cookie_http_only);
  EXPECT_EQ("Strict", config.cookie_same_site);

  static const char* const kBad[] = {
      "trusted_origins = [\"www.example.org\"]",       // no scheme
      "trusted_origins = [\"https://example.org/\"]",  // a path
      "trusted_origins = \"https://example.org\"",     // not a list
      "max_value_bytes = 0",
      "max_value_bytes = 2000000",  // more than a body may hold
      "max_value_bytes = \"64k\"",
      "cookie_http_only = \"no\"",
      "cookie_same_site = \"lax; Secure\"",
      "cookie_same_site = 1",
  };
  for (const char* text : kBad) {
    testing::WriteFile(dir.path() / "bad.toml", text);
    Config c;
    EXPECT_TRUE(LoadConfigFile(dir.path() / "bad.toml", &c).IsInvalid()) << text;
  }
  testing::WriteFile(dir.path() / "none.toml", "cookie_same_site = \"\"");
  Config c;
  ASSERT_TRUE(LoadConfigFile(dir.path() / "none.toml", &c).ok());
  EXPECT_EQ("", c.cookie_same_site);
}
#endif

}  // namespace
}  // namespace host
