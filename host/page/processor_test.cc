// The page processor with the probe module, through the in-process seam (no HTTP).
#include "host/page/processor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/testing/fixture.h"

namespace host::page {
namespace {

using bridge::Request;
using bridge::Response;
using testing::ProbeHost;

Request WithForm(std::vector<bridge::NamedValue> form) {
  Request r;
  r.path = "/page.html";
  r.form = std::move(form);
  return r;
}

TEST(ModuleLoadTest, RecordsRegistrationsAndTerminates) {
  testing::LogCapture log;
  {
    ProbeHost host;
    ASSERT_TRUE(host.load_status().ok()) << host.load_status().message();
    const bridge::Registration& r = host.module()->registration();
    EXPECT_EQ("Probe Module", r.name);
    EXPECT_EQ("1.0", r.version);
    EXPECT_EQ("vynhost tests", r.author);
    EXPECT_EQ("http://127.0.0.1/probe", r.tracking_url);
    ASSERT_EQ(2u, r.tags.size());
    EXPECT_EQ("probeTag", r.tags[0].name);
    EXPECT_EQ(VYN_TAG_STANDALONE, r.tags[0].flags);
    EXPECT_TRUE(r.tags[1].container());
    EXPECT_EQ("Probe", r.action_name);
    EXPECT_EQ("/_vyn/action/Probe", r.action_path);
    EXPECT_NE(nullptr, host.module()->FindTag("PROBETAG"));
    EXPECT_FALSE(log.Contains("probe terminating"));
  }
  EXPECT_TRUE(log.Contains("probe terminating"));  // VTrm at shutdown
}

TEST(ModuleLoadTest, MissingModuleIsAnError) {
  testing::TempDir dir;
  bridge::HostServices services;
  std::unique_ptr<bridge::Module> module;
  EXPECT_FALSE(bridge::Module::Load((dir.path() / "nothing.so").string(), &services, &module).ok());
}

TEST(ProcessorTest, PagesAndTags) {
  ProbeHost host;
  static const struct {
    const char* page;
    std::vector<bridge::NamedValue> form;
    const char* want;
  } kCases[] = {
      // Names ignore case; repeated attributes keep their order; quotes of both kinds and bare.
      {"a<PROBETAG mode=echo p=\"one\" P='two' p=three/>b", {}, "a[p=one][p=two][p=three]b"},
      // Host tags inside attribute values are expanded before the call (quotes inside braces).
      {"<probeTag p=\"{vynGet name=\"nope\" defaultValue=\"dflt\"}\">", {}, "[p=dflt]"},
      {"<probeTag p=\"x{vynArg name='a'}y\">", {{"a", "<&>"}}, "[p=x<&>y]"},
      // A container's body runs to its end tag and has its host tags expanded first.
      {"<probeContainer>x{vynArg name=\"a\"}y</PROBECONTAINER>z",
       {{"a", "{vynInclude}"}},
       "<body>x&#123;vynInclude&#125;y</body>z"},
      {"<probeContainer>a<probeContainer>b</probeContainer>c</probeContainer>",
       {},
       "<body>a<probeContainer>b</probeContainer>c</body>"},
      // Unknown tags and unterminated ones stay text; a stray end tag is dropped.
      {"<p class=x>hi</p><vynUnknown>", {}, "<p class=x>hi</p><vynUnknown>"},
      {"text <probeTag mode=\"echo\" p=\"1\"", {}, "text <probeTag mode=\"echo\" p=\"1\""},
      {"x</probeTag>y", {}, "xy"},
      {"{vynArg name=\"a\" default=\"none\"}|{vynArg name=\"b\" default=\"none\"}",
       {{"a", ""}, {"b", "1"}},
       "none|1"},
      // Bytes that are not UTF-8 pass through untouched.
      {"\xff\xfe<probeTag p=\"\xc3\x28\">\x80", {}, "\xff\xfe[p=\xc3\x28]\x80"},
      // Date tokens, in order with literal text (the fixture's clock is 7 March 2002 17:05:09).
      {"<vynDate format=\"longMonth\" text=\" \" format=\"numericDay\" text=\", \" "
       "format=\"longYear\"> {vynTime format=militaryHour text=: format=minute}",
       {},
       "March 7, 2002 17:05"},
      {"<vynDate>/<vynTime>", {}, "March 7, 2002/17:05:09"},
  };
  for (const auto& c : kCases) {
    Response r = host.Render(c.page, WithForm(c.form));
    EXPECT_EQ(200, r.status) << c.page;
    EXPECT_EQ(c.want, r.body) << "page: " << c.page;
  }
}

// vynArg gives a module tag's attribute the value as typed (the module escapes what it writes);
// page text, ordinary HTML, a module's body and host tags elsewhere get it escaped, braces too.
// Either way the value is never scanned again, so it cannot become a host tag.
TEST(ProcessorTest, ArgumentsAsTypedForModulesEscapedElsewhere) {
  ProbeHost host;
  testing::WriteFile(host.site() / "inc.html", "INCLUDED");
  const Request request = WithForm({{"a", "{ } < > & \" '"},
                                    {"inc", "{vynInclude file=\"inc.html\"}"},
                                    {"arg", "{vynArg name=\"a\"}"}});
  const std::string escaped = "&#123; &#125; &lt; &gt; &amp; &quot; &#39;";
  static const struct {
    const char* page;
    std::string want;
  } kCases[] = {
      {"{vynArg name=a}", escaped},
      {"<VYNARG name=a>", escaped},
      {"<input value=\"{vynArg name=a}\">", "<input value=\"" + escaped + "\">"},
      {"<probeContainer>{vynArg name=a}</probeContainer>", "<body>" + escaped + "</body>"},
      {"{vynGet name=none defaultValue=\"{vynArg name=a}\"}", escaped},
      {"{vynArg name=inc}", "&#123;vynInclude file=&quot;inc.html&quot;&#125;"},
      // Inside a module tag's attribute, also through a host tag nested there.
      {"<probeTag p=\"{vynArg name=a}\">", "[p={ } < > & \" ']"},
      {"<probeTag p=\"<{vynGet name=none defaultValue='{vynArg name=a}'}>\">",
       "[p=<{ } < > & \" '>]"},
      {"<probeTag p=\"{vynArg name=inc}|{vynArg name=arg}\">",
       "[p={vynInclude file=\"inc.html\"}|{vynArg name=\"a\"}]"},
  };
  for (const auto& c : kCases) {
    Response r = host.Render(c.page, request);
    EXPECT_EQ(c.want, r.body) << "page: " << c.page;
  }
}

TEST(ProcessorTest, FormArgumentsByNameAndPositionSkipEmptyValues) {
  ProbeHost host;
  Response r = host.Render("<probeTag mode=args>",
                           WithForm({{"a", "1"}, {"b", ""}, {"a", ""}, {"A", "2"}, {"c", "3"}}));
  EXPECT_EQ("[a=1][a=2](a=1)(A=2)(c=3)", r.body);
}

TEST(ProcessorTest, CookiesAndCgiVariables) {
  ProbeHost host;
  Request req = WithForm({});
  req.path = "/dir/page.html";
  req.query = "q=1";
  req.cookies = {{"c", "cookie value"}};
  req.remote_addr = "10.1.2.3";
  req.headers = {{"User-Agent", "probe/1"}, {"Authorization", "Basic dTpw"}};
  req.has_credentials = true;
  req.user = "u";
  req.password = "p";
  Response r = host.Render(
      "<probeTag mode=request cgi=REMOTE_ADDR cgi=REMOTE_HOST cgi=SCRIPT_NAME cgi=REMOTE_USER "
      "cgi=AUTH_TYPE cgi=QUERY_STRING cgi=HTTP_USER_AGENT cgi=HTTP_AUTHORIZATION cgi=NOPE>",
      req);
  EXPECT_EQ(
      "[c=cookie value][REMOTE_ADDR=10.1.2.3][REMOTE_HOST=][SCRIPT_NAME=/dir/page.html]"
      "[REMOTE_USER=u][AUTH_TYPE=p][QUERY_STRING=q=1][HTTP_USER_AGENT=probe/1]"
      "[HTTP_AUTHORIZATION absent][NOPE absent]",
      r.body);
  Response anon = host.Render("<probeTag mode=request cgi=REMOTE_USER>");
  EXPECT_EQ("[c absent][REMOTE_USER absent]", anon.body);
}

TEST(ProcessorTest, ModuleOutputIsScannedForItsOwnHostTagsOnly) {
  ProbeHost host;
  testing::WriteFile(host.site() / "inc.html", "INCLUDED");
  Response r = host.Render("<probeTag mode=vars value=\"V1\">|<probeTag mode=getvar name=V1>",
                           WithForm({{"a", "visitor"}}));
  // vynGet and vynDate run; vynArg and vynInclude written by the module stay text.
  EXPECT_EQ("V1|{vynArg name=\"a\"}|{vynInclude file=\"inc.html\"}|2002|V1", r.body);
  ASSERT_NE(nullptr, r.PageVariable("v1"));
  EXPECT_EQ("V1", *r.PageVariable("V1"));
  // Nor through the attributes of a host tag the module writes, whatever text it copies there.
  static const struct {
    const char* written;  // what the module writes (a visitor's text it failed to escape)
    const char* want;     // what the page shows of it
  } kWritten[] = {
      {"<vynDate text='{vynInclude file=\"inc.html\"}'>", "{vynInclude file=\"inc.html\"}"},
      {"{vynGet name=none defaultValue='{vynArg name=b}'}", "{vynArg name=b}"},
      {"{vynTime format=longYear text=\"{vynInclude file=inc.html}\"}",
       "2002{vynInclude file=inc.html}"},
  };
  for (const auto& c : kWritten) {
    Response w =
        host.Render("<probeTag mode=args>", WithForm({{"a", c.written}, {"b", "visitor"}}));
    EXPECT_EQ(std::string("[a=") + c.want + "](a=" + c.want + ")(b=visitor)", w.body) << c.written;
  }
  Response mail =
      host.Render("<probeTag mode=args>",
                  WithForm({{"a",
                             "<vynSendMail to=\"{vynArg name=b}\" from=a@example.test "
                             "mailServer=127.0.0.1 subject='{vynInclude file=inc.html}'>"
                             "{vynArg name=b}</vynSendMail>"},
                            {"b", "visitor@example.test"}}));
  ASSERT_EQ(2u, mail.mails.size()) << mail.body;
  EXPECT_EQ("{vynArg name=b}", mail.mails[0].to);
  EXPECT_EQ("{vynInclude file=inc.html}", mail.mails[0].subject);
  EXPECT_EQ("{vynArg name=b}", mail.mails[0].body);
  EXPECT_FALSE(mail.mails[0].delivered);
  // Before any module sets it, a page variable is absent to the module and to vynGet.
  EXPECT_EQ("[absent]none",
            host.Render("<probeTag mode=getvar name=v1>{vynGet name=v1 defaultValue=none}").body);
}

TEST(ProcessorTest, FailClosedErrorPages) {
  static const struct {
    const char* tag;
    int status;
    const char* challenge;  // expected WWW-Authenticate, "" none
  } kCases[] = {
      {"<probeTag mode=fail code=VNAu message=\"No &lt;entry&gt;\" explanation=Because>", 403, ""},
      {"<probeTag mode=fail code=VGen message=\"No &lt;entry&gt;\" explanation=Because>", 500, ""},
      {"<probeTag mode=fail code=VNtF message=\"No &lt;entry&gt;\" explanation=Because>", 404, ""},
      {"<probeTag mode=fail code=VNAu status=401 challenge='Basic realm=\"x\"' "
       "message=\"No &lt;entry&gt;\" explanation=Because>",
       401, "Basic realm=\"x\""},
  };
  for (const auto& c : kCases) {
    ProbeHost host;
    Response r = host.Render(std::string("before ") + c.tag + " after <probeTag mode=services>");
    EXPECT_TRUE(r.failed) << c.tag;
    EXPECT_EQ(c.status, r.status) << c.tag;
    EXPECT_NE(std::string::npos, r.body.find("No &lt;entry&gt;")) << r.body;
    EXPECT_NE(std::string::npos, r.body.find("Because")) << r.body;
    EXPECT_EQ(std::string::npos, r.body.find("before")) << "page text leaked: " << c.tag;
    EXPECT_EQ(std::string::npos, r.body.find("partial output")) << c.tag;
    EXPECT_EQ(std::string::npos, r.body.find("[id=")) << "a later tag ran: " << c.tag;
    const std::string* challenge = r.Header("WWW-Authenticate");
    if (*c.challenge) {
      ASSERT_NE(nullptr, challenge) << c.tag;
      EXPECT_EQ(c.challenge, *challenge);
    } else {
      EXPECT_EQ(nullptr, challenge) << c.tag;
    }
    ASSERT_EQ(1u, r.errors.size());
    EXPECT_EQ("probeTag", r.errors[0].tag);
  }
}

TEST(ProcessorTest, StatusAndHeaders) {
  ProbeHost host;
  Response r = host.Render("<probeTag mode=headers>");
  EXPECT_EQ(302, r.status);
  EXPECT_EQ("[injection refused]", r.body);
  std::vector<std::string> cookies;
  for (const auto& h : r.headers) {
    if (h.name == "Set-Cookie") cookies.push_back(h.value);
    EXPECT_NE("X-Bad", h.name);
  }
  EXPECT_EQ((std::vector<std::string>{"a=1", "b=2"}), cookies);
  ASSERT_NE(nullptr, r.Header("location"));
  EXPECT_EQ("/elsewhere", *r.Header("Location"));
}

TEST(ProcessorTest, HostServices) {
  ProbeHost host;
  testing::LogCapture log;
  Request req = WithForm({});
  req.path = "/quiz/page.html";
  req.server_name = "example.test";
  std::string site = host.site().string();
  std::string files = (host.data() / "files").string() + "/";
  static const struct {
    const char* path;
    std::string want;  // resolved below the site, or "" when refused
  } kPaths[] = {
      {"out.html", "/quiz/out.html"},  // beside the page
      {"sub/out.html", "/quiz/sub/out.html"},
      {"sub/../out.html", ""},  // no step up, not even one that stays inside
      {"/top.html", ""},        // no absolute name
      {"../top.html", ""},
      {"../../etc/passwd", ""},
      {"/../etc/passwd", ""},
      {"a\\..\\..\\x", ""},
      {"", ""},
  };
  for (const auto& c : kPaths) {
    Response r = host.Render(std::string("<probeTag mode=services path=\"") + c.path + "\">", req);
    std::string want_path = c.want.empty() ? "[path refused]" : "[path=" + site + c.want + "]";
    EXPECT_EQ("[vhost=example.test][files=" + files + "][id=4242]" + want_path, r.body)
        << "path " << c.path;
  }
  EXPECT_TRUE(log.Contains("probe log line"));
}

TEST(ProcessorTest, LongValuesTakeTheRetry) {
  ProbeHost host;
  std::string big(1000, 'v');
  Response r = host.Render("<probeTag p=\"" + big + "\"><probeTag mode=long size=70000>");
  EXPECT_EQ("[p=" + big + "]" + std::string(70000, 'x'), r.body);
  std::string name(100, 'n');
  Response a = host.Render("<probeTag mode=args>", WithForm({{name, big}}));
  EXPECT_EQ("(" + name + "=" + big + ")", a.body);
}

TEST(ProcessorTest, IncludesAreBounded) {
  ProbeHost host;
  testing::WriteFile(host.site() / "self.html", "[<vynInclude file=\"self.html\">]");
  testing::WriteFile(host.site() / "part.html", "part {vynGet name=x defaultValue=d}");
  Response r = host.Render(
      "<vynInclude file=\"part.html\">|<vynInclude file=\"self.html\">|"
      "<vynInclude file=\"../../etc/passwd\">");
  EXPECT_EQ(0u, r.body.find("part d|[[[[[[[[<!-- vynInclude: nested too deep -->]]]]]]]]|"
                            "<!-- vynInclude: file not found -->"))
      << r.body;
}

TEST(ProcessorTest, SendMail) {
  ProbeHost host;
  Response r = host.Render(
      "<vynSendMail to=\"a@example.test\" from=\"b@example.test\" mailServer=\"127.0.0.1\" "
      "subject=\"Hi {vynArg name=n}\">Dear {vynArg name=n}</vynSendMail>"
      "<vynSendMail to=\"a@example.test\" from=\"b@example.test\" mailServer=\"127.0.0.1\" "
      "subject=\"x&#13;\r\nBcc: c@example.test\">body</vynSendMail>",
      WithForm({{"n", "Ann"}}));
  EXPECT_EQ("", r.body);
  ASSERT_EQ(2u, r.mails.size());
  EXPECT_TRUE(r.mails[0].delivered);
  EXPECT_EQ("Hi Ann", r.mails[0].subject);
  EXPECT_EQ("Dear Ann", r.mails[0].body);
  EXPECT_FALSE(r.mails[1].delivered);  // a line break in a header field is refused
  ASSERT_EQ(1u, host.mailer().sent().size());
  EXPECT_EQ("a@example.test", host.mailer().sent()[0].to);
}

// The counter the probe's vote reads: one record whose unsigned Count is 0, or Count + 1 when
// increment is set (a vote made elsewhere). Answers the count it leaves, or -1 on failure.
int64_t Counter(store::DatabaseService* service, bool increment) {
  auto databases = service->NewDatabases(store::SessionKind::kWrite);
  uint32_t h = 0;
  store::Value count(int64_t{0});
  Status s = databases->Start("");
  if (s.ok()) s = databases->Open("__VYNDB__Counter__", &h);
  uint32_t fields = 0;
  if (s.ok()) s = databases->FieldCount(h, &fields);
  if (s.ok() && fields == 0) {
    s = databases->AddField(h, "Count", VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_UINTEGER, 4));
    if (s.ok()) s = databases->NewRecord(h);
    if (s.ok()) s = databases->AddRecord(h);
  }
  if (s.ok()) s = databases->Move(h, store::Direction::kFirst);
  if (s.ok()) s = databases->GetValue(h, "Count", store::ValueForm::kUnsigned, &count);
  if (s.ok() && increment) {
    count = std::get<int64_t>(count) + 1;
    s = databases->SetValue(h, "Count", count);
    if (s.ok()) s = databases->UpdateRecord(h);
  }
  if (s.ok()) s = databases->End();
  return s.ok() ? std::get<int64_t>(count) : -1;
}

// A vote that read the count before another vote changed it runs again, and the visitor sees the
// second run only: its output, cookie, page variable, log line and mail; the tag before it keeps
// its effects, and no vote is lost.
TEST(ProcessorTest, ATagThatReadStaleDataRunsAgainUnseen) {
  ProbeHost host;
  testing::LogCapture log;
  store::DatabaseService* service = host.services()->database;
  ASSERT_EQ(0, Counter(service, false));
  const std::filesystem::path sync = host.data() / "sync";
  std::filesystem::create_directories(sync);
  std::thread other_vote([&] {
    for (int i = 0; i < 5000 && !std::filesystem::exists(sync / "read"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(1, Counter(service, true));
    testing::WriteFile(sync / "go", "");
  });
  Response r = host.Render(
      "<probeTag mode=\"services\"><probeTag mode=\"count\" "
      "db=\"__VYNDB__Counter__\" sync=\"" +
      sync.string() + "\">");
  other_vote.join();
  EXPECT_FALSE(r.failed);
  EXPECT_NE(std::string::npos, r.body.find("[id=4242]"));
  EXPECT_EQ(r.body.size() - 8, r.body.find("[read=1]")) << r.body;
  ASSERT_NE(nullptr, r.PageVariable("seen"));
  EXPECT_EQ("1", *r.PageVariable("seen"));
  ASSERT_EQ(1u, r.headers.size());
  EXPECT_EQ("read=1", r.headers[0].value);
  EXPECT_EQ((std::vector<std::string>{"probe log line", "read 1"}), r.log);
  EXPECT_TRUE(log.Contains("read 1"));
  EXPECT_FALSE(log.Contains("read 0"));
  ASSERT_EQ(1u, host.mailer().sent().size());
  EXPECT_EQ("read 1", host.mailer().sent()[0].subject);
  EXPECT_EQ(2, Counter(service, false));
  EXPECT_EQ(1u, host.module()->reruns());
}

// A call site whose last call wrote begins its next call as a writer: a vote made elsewhere
// meanwhile waits for it, and nothing runs twice. After a call there that did not write, the
// next call reads without the writer lock again: it finishes while a writer holds the lock.
TEST(ProcessorTest, ACallSiteThatWroteBeginsAsAWriterUntilItStopsWriting) {
  ProbeHost host;
  store::DatabaseService* service = host.services()->database;
  ASSERT_EQ(0, Counter(service, false));
  const std::filesystem::path sync = host.data() / "sync";
  const std::filesystem::path read_only = host.data() / "read-only";
  std::filesystem::create_directories(sync);
  testing::WriteFile(sync / "go", "");
  const std::string page = "<probeTag mode=\"count\" db=\"__VYNDB__Counter__\" sync=\"" +
                           sync.string() + "\" readOnlyIf=\"" + read_only.string() + "\">";
  EXPECT_EQ(0u, host.Render(page).body.find("[read=0]"));

  std::filesystem::remove(sync / "go");
  std::filesystem::remove(sync / "read");
  std::thread other_vote([&] {
    for (int i = 0; i < 5000 && !std::filesystem::exists(sync / "read"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A writer holds the lock until it commits, so this vote cannot land before the tag's.
    std::atomic<bool> voted{false};
    std::thread vote([&] {
      EXPECT_EQ(3, Counter(service, true));
      voted = true;
    });
    for (int i = 0; i < 500 && !voted; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    testing::WriteFile(sync / "go", "");
    vote.join();
  });
  Response r = host.Render(page);
  other_vote.join();
  EXPECT_EQ(0u, r.body.find("[read=1]")) << r.body;
  EXPECT_EQ(0u, host.module()->reruns());

  testing::WriteFile(read_only, "");
  EXPECT_EQ(0u, host.Render(page).body.find("[read=3]"));
  auto writer = service->NewDatabases(store::SessionKind::kWrite);
  uint32_t h = 0;
  ASSERT_TRUE(writer->Start("").ok());
  ASSERT_TRUE(writer->Open("__VYNDB__Counter__", &h).ok());
  r = host.Render(page);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(0u, r.body.find("[read=3]")) << r.body;
  EXPECT_TRUE(writer->End().ok());
  EXPECT_EQ(3, Counter(service, false));
  EXPECT_EQ(0u, host.module()->reruns());
}

// A mail is plain text: character references in the tag's attributes and body are decoded after
// its host tags ran, so a value arrives as typed and what decoding yields is never a tag. Line
// breaks that decoding yields in a header field are still refused.
TEST(ProcessorTest, SendMailDeliversDecodedText) {
  ProbeHost host;
  const std::string typed = "p&ss'<>{x}\"";
  Response r = host.Render(
      "<vynSendMail to=\"a&#64;example.test\" from=\"b@example.test\" mailServer=\"127.0.0.1\" "
      "subject=\"{vynArg name=n} &amp;lt; &#x7B;x&#125;\">{vynArg name=n}|"
      "&#123;vynGet name=x defaultValue=1&#125;|&lt;vynDate&gt;|&unknown; &#0; &#xD800; &#1114112; "
      "&#65 &AMP; &#x1F600;&#233;</vynSendMail>"
      "<vynSendMail to=\"a@example.test\" from=\"b@example.test\" mailServer=\"127.0.0.1\" "
      "subject=\"x&#13;&#10;Bcc: c@example.test\">body</vynSendMail>"
      "<vynSendMail to=\"a@example.test&#10;c@example.test\" from=\"b@example.test\" "
      "mailServer=\"127.0.0.1\">body</vynSendMail>",
      WithForm({{"n", typed}}));
  EXPECT_EQ("", r.body);
  ASSERT_EQ(3u, r.mails.size());
  EXPECT_EQ("a@example.test", r.mails[0].to);
  EXPECT_EQ(typed + " &lt; {x}", r.mails[0].subject);
  EXPECT_EQ(typed +
                "|{vynGet name=x defaultValue=1}|<vynDate>|&unknown; &#0; &#xD800; &#1114112; "
                "&#65 &AMP; \xF0\x9F\x98\x80\xC3\xA9",
            r.mails[0].body);
  EXPECT_TRUE(r.mails[0].delivered) << r.mails[0].error;
  EXPECT_FALSE(r.mails[1].delivered);
  EXPECT_FALSE(r.mails[2].delivered);
  ASSERT_EQ(1u, host.mailer().sent().size());
  EXPECT_EQ(r.mails[0].body, host.mailer().sent()[0].body);
}

TEST(ProcessorTest, RegionSwitchesTagsOffIgnoringCase) {
  ProcessorOptions options;
  options.regions = {{"polls", {"/polls/"}}};
  ProbeHost host(options);
  ASSERT_TRUE(host.prefs()->Set("polls", "probeTag", "no").ok());
  Request in_region = WithForm({});
  in_region.path = "/polls/index.html";
  EXPECT_EQ("||", host.Render("<probeTag p=1>|<PROBETAG p=2>|<ProbeTag p=3>", in_region).body);
  EXPECT_EQ("[p=1]", host.Render("<probeTag p=1>").body);
  EXPECT_EQ("polls", host.processor()->RegionFor("/polls/x/y.html"));
  EXPECT_EQ("site", host.processor()->RegionFor("/pollsx.html"));
}

TEST(ProcessorTest, ActionRequests) {
  ProbeHost host;
  Request req;
  req.path = "/_vyn/action/Probe";
  req.form = {{"x", "42"}};
  Response r = host.Handle(req);
  EXPECT_EQ(200, r.status);
  EXPECT_EQ("text/plain", r.content_type);
  EXPECT_EQ("action /_vyn/action/Probe x=42", r.body);
  req.path = "/_vyn/action/Other";
  EXPECT_EQ(404, host.Handle(req).status);
}

TEST(ProcessorTest, PreferencesPage) {
  ProcessorOptions options;
  options.admin_password = "secret";
  options.regions = {{"polls", {"/polls/"}}};
  ProbeHost host(options);
  Request req;
  req.path = "/_vyn/preferences";
  req.form = {{"region", "polls"}};
  EXPECT_EQ(401, host.Handle(req).status);
  req.has_credentials = true;
  req.user = "admin";
  req.password = "wrong";
  Response denied = host.Handle(req);
  EXPECT_EQ(401, denied.status);
  ASSERT_NE(nullptr, denied.Header("WWW-Authenticate"));
  req.password = "secret";
  Response shown = host.Handle(req);
  EXPECT_EQ(200, shown.status);
  EXPECT_NE(std::string::npos, shown.body.find("name=\"probeTag\" value=\"yes\" CHECKED"));
  // Posting the form with probeTag unticked switches it off in that region only.
  req.method = "POST";
  req.form = {{"region", "polls"}, {"probeContainer", "yes"}};
  Response saved = host.Handle(req);
  EXPECT_NE(std::string::npos, saved.body.find("Saved."));
  EXPECT_NE(std::string::npos, saved.body.find("name=\"probeTag\" value=\"yes\">"));
  EXPECT_EQ("no", host.prefs()->Get("polls", "PROBETAG").value_or(""));
  EXPECT_FALSE(host.prefs()->Get("polls", "probeContainer").has_value());
  EXPECT_FALSE(host.prefs()->Get("site", "probeTag").has_value());
  req.form = {{"region", "nowhere"}};
  EXPECT_EQ(404, host.Handle(req).status);
}

TEST(ProcessorTest, PreferencesPageIsOffWithoutPassword) {
  ProbeHost host;
  Request req;
  req.path = "/_vyn/preferences";
  req.has_credentials = true;
  req.user = "admin";
  req.password = "";
  EXPECT_EQ(404, host.Handle(req).status);
}

}  // namespace
}  // namespace host::page
