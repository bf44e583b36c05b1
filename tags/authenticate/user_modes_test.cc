// The user-management modes against user records kept in memory: messages and result codes,
// the length limits, the duplicate test, what is stored (the password read back with OpenSSL's
// CAST5 as an independent cipher), deletion, password changes and the password mail's tag.
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/cipher.h"
#include "gtest/gtest.h"
#include "module/fake_host.h"
#include "tags/authenticate/authenticate_internal.h"
#include "tags/authenticate/authenticate_tag.h"
#include "tags/authenticate/user_table_fake.h"

namespace tags::authenticate {
namespace {

using module::Host;
using module::testing::FakeHost;
using testing::UserTable;

// ---- an independent reading of a stored password: Base64, then CAST5 in 64-bit CFB as the
// OpenPGP construction uses it (10 prefix bytes deciphered from a zero register, the last two
// repeating bytes 6 and 7; the text after them deciphered from the register C[2..9]).

// CAST5 lives in OpenSSL 3's legacy provider. Loaded on first use, unloaded at exit so that the
// leak checker of a sanitizer build sees nothing left behind.
class Providers {
 public:
  // Loading one provider explicitly stops OpenSSL 3 from loading the default provider on its own,
  // so both are loaded. A failed load leaves nullptr, which ok() reports.
  Providers()
      : legacy_(OSSL_PROVIDER_load(nullptr, "legacy")),
        default_(OSSL_PROVIDER_load(nullptr, "default")) {}
  // Unloads in reverse order of loading and skips any provider that failed to load.
  ~Providers() {
    if (default_ != nullptr) OSSL_PROVIDER_unload(default_);
    if (legacy_ != nullptr) OSSL_PROVIDER_unload(legacy_);
  }
  bool ok() const { return legacy_ != nullptr && default_ != nullptr; }

 private:
  OSSL_PROVIDER* legacy_;
  OSSL_PROVIDER* default_;
};

// Deciphers n bytes (the enc argument 0 selects decryption). The key is read from the pointer at
// the cipher's default key length. The providers are loaded once, by the static, on first call.
void Cfb(const uint8_t* key, const uint8_t* iv, const uint8_t* in, int n, uint8_t* out) {
  static const Providers providers;
  // ASSERT in a void function returns only from Cfb, so the caller then reads an output buffer
  // that was never filled.
  ASSERT_TRUE(providers.ok()) << "OpenSSL's legacy provider (CAST5) is not available";
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ASSERT_EQ(1, EVP_CipherInit_ex(ctx, EVP_cast5_cfb64(), nullptr, key, iv, 0));
  int done = 0;
  EVP_CipherUpdate(ctx, out, &done, in, n);
  EVP_CIPHER_CTX_free(ctx);
}

// The plain text, or "<check failed>".
std::string OpenSslDecipher(std::string base64) {
  std::string clean;
  for (char c : base64) {
    // Drops the line breaks the cipher may put into long Base64 text, which EVP_DecodeBlock would
    // refuse.
    if (c != '\r' && c != '\n') clean.push_back(c);
  }
  std::vector<uint8_t> bytes(clean.size());
  int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const uint8_t*>(clean.data()),
                          static_cast<int>(clean.size()));
  if (n < 0) return "<bad base64>";
  // EVP_DecodeBlock counts the zero bytes behind '=' padding, so each trailing '=' takes one byte
  // off. For example, 12 characters ending "==" give 9, corrected to 7.
  for (size_t i = clean.size(); i > 0 && clean[i - 1] == '='; --i) --n;
  // At least one byte must follow the 10-byte prefix, or there is no text to decipher.
  if (n <= 10) return "<too short>";
  const auto* key = reinterpret_cast<const uint8_t*>(kVYNAuthenticationKeyText);
  static const uint8_t kZero[8] = {};
  uint8_t head[10];
  Cfb(key, kZero, bytes.data(), 10, head);
  // Bytes 8 and 9 of the deciphered prefix must repeat bytes 6 and 7. Otherwise the key or
  // construction is wrong.
  if (head[6] != head[8] || head[7] != head[9]) return "<check failed>";
  std::vector<uint8_t> plain(static_cast<size_t>(n - 10));
  // Uses cipher bytes 2 to 9 as the register (IV) for everything after the prefix.
  Cfb(key, bytes.data() + 2, bytes.data() + 10, n - 10, plain.data());
  std::string text(plain.begin(), plain.end());
  while (!text.empty() && text.back() == '\0') text.pop_back();  // the block padding
  return text;
}

class UserModesTest : public ::testing::Test {
 protected:
  UserModesTest() : table_(&fake_) { fake_.tag_name = "vynAuthenticateDB"; }

  // This overload is for modes that only change the table; the next one is for modes that write
  // output.
  VYNCode Run(VYNCode (*mode)(const UserDatabase&)) {
    Host host(table_.Context());
    module::DatabaseHost db = host.Database();
    module::DatabaseHandle handle = 1;
    return mode(UserDatabase{host, db, &handle});
  }
  VYNCode Run(VYNCode (*mode)(const UserDatabase&, VYNString*)) {
    Host host(table_.Context());
    module::DatabaseHost db = host.Database();
    module::DatabaseHandle handle = 1;
    // Clears the output first, so output_ holds only what this call wrote.
    output_.Clear();
    return mode(UserDatabase{host, db, &handle}, &output_);
  }

  // Replaces every parameter, so nothing from an earlier case carries over.
  void Params(std::map<std::string, std::vector<std::string>> p) {
    fake_.parameters = std::move(p);
  }

  // Writes a record straight into the table, without AddUser and without date or time fields. This
  // lets tests set up duplicates AddUser would refuse.
  void Store(const std::string& name, const std::string& password, const std::string& email,
             const std::string& groups = "") {
    table_.Add({{"Username", name},
                {"Password", EncryptText(VYNAuthenticationKey(), password.c_str()).CString()},
                {"Email Address", email},
                {"Groups", groups}});
  }

  // The one reported error, or "" when none (and a failure when more than one).
  std::string Error() {
    // Reads and then clears the errors, so each call sees only errors reported since the previous
    // one.
    EXPECT_LE(fake_.errors.size(), 1u);
    std::string e =
        fake_.errors.empty() ? "" : fake_.errors[0].first + " | " + fake_.errors[0].second;
    fake_.errors.clear();
    return e;
  }

  FakeHost fake_;
  UserTable table_;
  VYNString output_;
};

TEST_F(UserModesTest, AddUserStoresEveryField) {
  Params({{"username", {"jo"}},
          {"password", {"Pa55 word"}},
          {"emailAddress", {"jo@example.test"}},
          {"group", {"staff, guest"}},
          {"startDate", {"2451611"}},
          {"endDate", {"2451700.9"}},
          {"startTime", {"800"}},
          {"endTime", {"1730"}}});
  ASSERT_EQ(VYN_OK, Run(&AddUser));
  ASSERT_EQ(1u, table_.records.size());
  auto& v = table_.records[0].values;
  EXPECT_EQ("jo", v["Username"]);
  EXPECT_EQ("jo@example.test", v["Email Address"]);
  EXPECT_EQ("staff, guest", v["Groups"]);
  EXPECT_EQ("2451611", v["Start Date"]);
  // The fractional end date "2451700.9" is stored without its fraction.
  EXPECT_EQ("2451700", v["End Date"]);
  EXPECT_EQ("800", v["Start Time"]);
  EXPECT_EQ("1730", v["End Time"]);
  // The stored password must not be blank and must not contain the plain text.
  EXPECT_NE(std::string::npos, v["Password"].find_first_not_of(" "));
  EXPECT_EQ(std::string::npos, v["Password"].find("Pa55"));
}

TEST_F(UserModesTest, StoredPasswordsReadBackWithAnIndependentCast5) {
  // Lengths 1, 8, 9 and 31 fall on both sides of the 8-byte block and at the length limit. The
  // quoted one checks that markup characters survive unchanged.
  static const char* const kPasswords[] = {
      "a", "exactly8", "nine char", "it's <31> & \"quoted\"", "0123456789012345678901234567890",
  };
  for (const char* password : kPasswords) {
    table_.records.clear();
    Params({{"username", {"jo"}}, {"password", {password}}});
    ASSERT_EQ(VYN_OK, Run(&AddUser)) << password;
    ASSERT_EQ(1u, table_.records.size());
    EXPECT_EQ(password, OpenSslDecipher(table_.records[0].values["Password"])) << password;
  }
}

TEST_F(UserModesTest, AddUserRefusals) {
  // 31 characters is the largest accepted length for both name and password; 32 is refused.
  const std::string k31(31, 'x'), k32(32, 'x');
  Store("Ann", "pw", "ann@example.test", "admin");
  static const struct {
    std::map<std::string, std::vector<std::string>> params;
    VYNCode result;
    std::string error;  // message | explanation; "" none
  } kCases[] = {
      {{{"username", {k31}}, {"password", {k31}}}, VYN_OK, ""},
      {{{"username", {k32}}, {"password", {"pw"}}},
       VYN_VGen,
       "The specified username is too long. | Please input a username of 31 characters or less."},
      {{{"username", {"bo"}}, {"password", {k32}}},
       VYN_VGen,
       "The specified password is too long. | Please input a password of 31 characters or less."},
      // The name is taken in another group, in another letter case.
      {{{"username", {"ann"}}, {"password", {"pw"}}, {"group", {"staff"}}},
       VYN_VGen,
       "Sorry, but that username already exists. | Please select another username."},
      {{{"password", {"pw"}}},
       VYN_VMRP,
       "An &lt;vynAuthenticateDB&gt; tag was found but it is missing its &quot;username&quot; "
       "parameter. | Check the &lt;vynAuthenticateDB&gt; tag to see if the &quot;username&quot; "
       "parameter is missing or misspelled."},
      // A form posted with empty fields counts as missing, not as a user without a name.
      {{{"username", {""}}, {"password", {"pw"}}},
       VYN_VMRP,
       "An &lt;vynAuthenticateDB&gt; tag was found but it is missing its &quot;username&quot; "
       "parameter. | Check the &lt;vynAuthenticateDB&gt; tag to see if the &quot;username&quot; "
       "parameter is missing or misspelled."},
      {{{"username", {"bo"}}, {"password", {""}}},
       VYN_VMRP,
       "An &lt;vynAuthenticateDB&gt; tag was found but it is missing its &quot;password&quot; "
       "parameter. | Check the &lt;vynAuthenticateDB&gt; tag to see if the &quot;password&quot; "
       "parameter is missing or misspelled."},
  };
  for (const auto& c : kCases) {
    // Only an admitted row may add a record, so the count is compared with the count before the
    // case ran.
    const size_t before = table_.records.size();
    Params(c.params);
    // The row label is "-" when the case sends no username.
    const std::string row = c.params.count("username") ? c.params.at("username")[0] : "-";
    EXPECT_EQ(c.result, Run(&AddUser)) << row;
    EXPECT_EQ(c.error, Error()) << row;
    EXPECT_EQ(before + (c.result == VYN_OK ? 1 : 0), table_.records.size()) << row;
  }
}

TEST_F(UserModesTest, QueryUser) {
  Store("o'brien", "pw", "");
  static const struct {
    const char* name;
    const char* want;
  } kCases[] = {{"o'brien", "yes"}, {"O'Brien", "yes"}, {"obrien", "no"}, {"o'", "no"}};
  for (const auto& c : kCases) {
    Params({{"username", {c.name}}});
    EXPECT_EQ(VYN_OK, Run(&QueryUser)) << c.name;
    EXPECT_STREQ(c.want, output_.CString()) << c.name;
  }
  // The last search was for "o'", with its quote doubled inside the quoted value.
  EXPECT_EQ("Username='o'''", table_.searches.back());
}

TEST_F(UserModesTest, DeleteUserRemovesTheFirstRecordFound) {
  Store("jo", "one", "");
  Store("ann", "x", "");
  Store("jo", "two", "");
  Params({{"username", {"jo"}}});
  EXPECT_EQ(VYN_OK, Run(&DeleteUser));
  ASSERT_EQ(2u, table_.records.size());
  EXPECT_EQ("ann", table_.records[0].values["Username"]);
  // The remaining "jo" record is the one whose password is "two", so the earlier "jo" record was
  // the one deleted.
  EXPECT_EQ("two", OpenSslDecipher(table_.records[1].values["Password"]));

  Params({{"username", {"nobody"}}});
  EXPECT_EQ(VYN_VNtF, Run(&DeleteUser));
  EXPECT_EQ(
      "The username was not found in the database. | Please enter a valid username for "
      "deletion.",
      Error());
  EXPECT_EQ(2u, table_.records.size());
}

TEST_F(UserModesTest, ChangePassword) {
  Store("jo", "Old", "");
  const std::string k32(32, 'n');
  static const struct {
    const char* user;
    const char* password;
    std::string new_password;
    VYNCode result;
    std::string error;
  } kCases[] = {
      {"jo", "Old", k32, VYN_VGen,
       "The specified new password is too long. | Please input a new password of 31 characters "
       "or less."},
      {"ann", "Old", "New", VYN_VNtF,
       "The username and password were not found in the database. | Please enter a valid "
       "username and password."},
      {"jo", "old", "New", VYN_VNAu,
       "You are not authorized to edit this information.  The specified password is invalid. | "
       "Please enter a valid password for the specified username."},
      {"jo", "Old", "New", VYN_OK, ""},
  };
  for (const auto& c : kCases) {
    Params({{"username", {c.user}}, {"password", {c.password}}, {"newPassword", {c.new_password}}});
    EXPECT_EQ(c.result, Run(&ChangePassword)) << c.user << "/" << c.password;
    EXPECT_EQ(c.error, Error()) << c.user << "/" << c.password;
  }
  ASSERT_EQ(1u, table_.records.size());
  EXPECT_EQ("New", OpenSslDecipher(table_.records[0].values["Password"]));
  EXPECT_EQ("jo", table_.records[0].values["Username"]);
}

TEST_F(UserModesTest, SendPasswordWritesTheMailTag) {
  Store("jo", "Secret", "jo@example.test");
  // "JO@..." still finds the record, but the to attribute carries the stored address. Both
  // placeholder spellings are replaced because replacement ignores letter case. The subject takes
  // its default.
  Params({{"emailAddress", {"JO@example.test"}},
          {"from", {"webmaster@example.test"}},
          {"mailServer", {"127.0.0.1"}},
          {"message",
           {"Name: &vynAuthenticateDBUsername;\r\nPassword: &VYNAUTHENTICATEDBPASSWORD; "
            "(&vynAuthenticateDBPassword;)"}}});
  EXPECT_EQ(VYN_OK, Run(&SendPassword));
  EXPECT_STREQ(
      "<vynSendMail to=\"jo@example.test\" from=\"webmaster@example.test\" "
      "mailServer=\"127.0.0.1\" subject=\"Forgot your password?\">Name: jo\r\nPassword: Secret "
      "(Secret)</vynSendMail>",
      output_.CString());
  EXPECT_EQ("", Error());

  // Only the address changes, while the other parameters stay, so the refusal comes from the
  // lookup alone.
  fake_.parameters["emailAddress"] = {"ann@example.test"};
  EXPECT_EQ(VYN_VGen, Run(&SendPassword));
  EXPECT_EQ(
      "Sorry, but that email address does not exist in the authentication database. | "
      "Please input a known email address.",
      Error());
  // A refused lookup writes nothing, so no mail tag is left behind.
  EXPECT_TRUE(output_.IsEmpty());
}

TEST_F(UserModesTest, SendPasswordKeepsStoredValuesInert) {
  // Values a visitor typed at registration, or passed through the tag's parameters, cannot close
  // an attribute or start a host tag; "&" is escaped too, so the host's decoding gives back a
  // value that itself holds a reference ("&lt;") unchanged.
  Store("{vynSendMail}", "a&lt;b>\"c\"", "x@example.test\" to=\"victim@example.test");
  Params({{"emailAddress", {"x@example.test\" to=\"victim@example.test"}},
          {"from", {"w@example.test\" to=\"v@example.test"}},
          {"mailServer", {"127.0.0.1\">"}},
          {"subject", {"Hi {vynArg name=x} & <b>"}},
          {"message", {"&vynAuthenticateDBUsername; &vynAuthenticateDBPassword; </vynSendMail>"}}});
  EXPECT_EQ(VYN_OK, Run(&SendPassword));
  // Traced example: the stored password "a&lt;b>\"c\"" becomes "a&amp;lt;b&gt;&quot;c&quot;", with
  // "&" escaped first so the host's single decoding restores "&lt;".
  EXPECT_STREQ(
      "<vynSendMail to=\"x@example.test&quot; to=&quot;victim@example.test\" "
      "from=\"w@example.test&quot; to=&quot;v@example.test\" mailServer=\"127.0.0.1&quot;&gt;\" "
      "subject=\"Hi &#123;vynArg name=x&#125; &amp; &lt;b&gt;\">&#123;vynSendMail&#125; "
      "a&amp;lt;b&gt;&quot;c&quot; &lt;/vynSendMail&gt;</vynSendMail>",
      output_.CString());
}

TEST_F(UserModesTest, SendPasswordNeedsItsParametersInOrder) {
  static const char* const kOrder[] = {"emailAddress", "from", "mailServer", "message"};
  std::map<std::string, std::vector<std::string>> params;
  // Each pass lacks the next parameter in kOrder while supplying all earlier ones. The reported
  // error must therefore name that parameter, which shows the order in which they are checked.
  for (const char* missing : kOrder) {
    Params(params);
    EXPECT_EQ(VYN_VMRP, Run(&SendPassword)) << missing;
    const std::string e = Error();
    EXPECT_NE(std::string::npos, e.find(std::string("&quot;") + missing + "&quot;")) << e;
    // Supplies the parameter just reported, so the next pass stops at the one after it.
    params[missing] = {"x"};
  }
}

}  // namespace
}  // namespace tags::authenticate
