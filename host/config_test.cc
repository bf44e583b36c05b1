/*
 * Tests LoadConfigFile and CheckConfig, compiled only when TOML support is present. Each case
 * writes a small TOML text into a temporary folder and loads it into a fresh Config, so no case
 * sees values left by another. The first test covers the keys about requests and cookies. The
 * second covers folders, listeners, TLS, logs and the checks that combine several keys, matching
 * on part of each error message.
 */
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
  // Pins the Config defaults, so a change to any of them shows up here.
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
  // The origins come back in file order and exactly as written, not normalized.
  EXPECT_EQ((std::vector<std::string>{"https://www.example.org", "http://127.0.0.1:8081"}),
            config.trusted_origins);
  EXPECT_EQ(1000u, config.max_value_bytes);
  EXPECT_FALSE(config.cookie_http_only);
  EXPECT_EQ("Strict", config.cookie_same_site);

  // Each text must fail on its own. The cases cover a wrong type, an out-of-range number and a
  // value that fails a later check such as NormalizeOrigin or the SameSite list.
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
  // An empty SameSite value loads and is kept, meaning no attribute is added.
  testing::WriteFile(dir.path() / "none.toml", "cookie_same_site = \"\"");
  Config c;
  ASSERT_TRUE(LoadConfigFile(dir.path() / "none.toml", &c).ok());
  EXPECT_EQ("", c.cookie_same_site);
}

// The keys of running a site: folders, listeners, TLS files, logs, lookups; and the checks that
// need several keys together.
TEST(ConfigTest, OperatingKeys) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "good.toml",
                     "site = \"/srv/site\"\n"
                     "data = \"/var/lib/x\"\n"
                     "listen = \"[::]:8080\"\n"
                     "https_listen = \"0.0.0.0:8443\"\n"
                     "tls_certificate = \"/c.pem\"\n"
                     "tls_key = \"/k.pem\"\n"
                     "redirect_to_https = true\n"
                     "access_log = \"/var/log/x/access.log\"\n"
                     "error_log = \"-\"\n"
                     "log_level = \"warning\"\n"
                     "hostname_lookups = true\n"
                     "module = \"\"\n");
  Config config;
  // Presetting a module shows that a present "" overwrites it instead of being skipped.
  config.module_path = "/default/libannex.so";
  Status st = LoadConfigFile(dir.path() / "good.toml", &config);
  ASSERT_TRUE(st.ok()) << st.message();
  EXPECT_EQ("/srv/site", config.site_folder);
  EXPECT_EQ("/var/lib/x", config.data_folder);
  EXPECT_TRUE(config.listen_plain);
  // The bracketed IPv6 host is stored without its brackets.
  EXPECT_EQ("::", config.listen_address);
  EXPECT_EQ(8080, config.listen_port);
  EXPECT_TRUE(config.listen_https);
  EXPECT_EQ("0.0.0.0", config.https_address);
  EXPECT_EQ(8443, config.https_port);
  EXPECT_EQ("/c.pem", config.tls_certificate);
  EXPECT_EQ("/k.pem", config.tls_key);
  EXPECT_TRUE(config.redirect_to_https);
  EXPECT_EQ("/var/log/x/access.log", config.access_log);
  EXPECT_EQ("-", config.error_log);
  EXPECT_EQ("warning", config.log_level);
  EXPECT_TRUE(config.hostname_lookups);
  EXPECT_EQ("", config.module_path) << "\"\" is no module";
  // Passes because HTTPS has both TLS files and the redirect has an HTTPS listener to go to.
  EXPECT_TRUE(CheckConfig(config).ok());
  EXPECT_FALSE(Config().hostname_lookups) << "off unless asked for";

  static const struct {
    const char* text;
    const char* message;  // part of the message; nullptr: the file loads and passes CheckConfig
  } kCases[] = {
      {"listen = \"\"\nhttps_listen = \"127.0.0.1:1\"\ntls_certificate = \"c\"\ntls_key = \"k\"",
       nullptr},
      {"lissen = \"127.0.0.1:8080\"", "unknown key \"lissen\""},
      {"[[region]]\nname = \"a\"\nprefix = [\"/a/\"]", "unknown key \"prefix\" in [[region]]"},
      {"[[data_source]]\nname = \"a\"\npath = \"x\"", "unknown key \"path\" in [[data_source]]"},
      {"listen = \"8080\"", "listen"},
      {"https_listen = \"0.0.0.0:99999\"", "https_listen"},
      {"https_listen = \"127.0.0.1:8443\"", "https_listen needs tls_certificate and tls_key"},
      {"https_listen = \"127.0.0.1:8443\"\ntls_certificate = \"c\"",
       "needs tls_certificate and tls_key"},
      {"tls_certificate = \"c\"\ntls_key = \"k\"", "need https_listen"},
      {"redirect_to_https = true", "redirect_to_https needs https_listen"},
      {"listen = \"\"", "nothing to listen on"},
      {"redirect_to_https = \"yes\"", "redirect_to_https must be true or false"},
      {"hostname_lookups = 1", "hostname_lookups must be true or false"},
      {"log_level = \"debug\"", "log_level"},
      {"access_log = 1", "access_log must be text"},
      {"workers = \"8\"", "workers must be a number"},
      {"workers = 2.5", "workers must be a number"},
      {"max_include_depth = 65", "max_include_depth"},
      {"region = 1", "[[region]]"},
      {"site = \"unterminated", "configuration"},
  };
  for (const auto& c : kCases) {
    testing::WriteFile(dir.path() / "case.toml", c.text);
    Config cfg;
    Status s = LoadConfigFile(dir.path() / "case.toml", &cfg);
    // CheckConfig runs only after a successful load, so one expectation covers both stages.
    if (s.ok()) s = CheckConfig(cfg);
    if (c.message == nullptr) {
      EXPECT_TRUE(s.ok()) << c.text << ": " << s.message();
    } else {
      EXPECT_FALSE(s.ok()) << c.text;
      // Only a substring is required, so messages may carry extra context such as the file name or
      // line.
      EXPECT_NE(std::string::npos, s.message().find(c.message)) << c.text << ": " << s.message();
    }
  }
}
#endif

}  // namespace
}  // namespace host
