// Test support for the tags' page tests: the real module behind a ProbeHost over a temporary site
// and store, a page requested as a browser requests it, and the small checks those tests share.
// Header-only, beside fixture.h, so that it stays out of the host library.
//
// REQUIRES: VYN_ANNEX_MODULE names the built module (the tag page tests' target defines it).
#ifndef VYN_HOST_TESTING_TAG_PAGE_TEST_H_
#define VYN_HOST_TESTING_TAG_PAGE_TEST_H_

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/testing/fixture.h"

namespace host::testing {

// The fields of a posted form, in order.
using Form = std::vector<bridge::NamedValue>;

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The errors a page reported, one a line, for failure messages.
inline std::string Errors(const bridge::Response& r) {
  std::string out;
  for (const auto& e : r.errors) out += e.message + " | " + e.explanation + "\n";
  return out;
}

// form with changes made: a change sets every field of its name, or is added at the end when the
// form has none, as a browser posts a form whose boxes were edited.
inline Form WithChanges(Form form, const Form& changes) {
  for (const auto& change : changes) {
    bool replaced = false;
    for (auto& f : form) {
      if (f.name == change.name) {
        f.value = change.value;
        replaced = true;
      }
    }
    if (!replaced) form.push_back(change);
  }
  return form;
}

// The fixture of every tag page test: the real module loaded behind host_, or the test fails at
// SetUp.
class TagPageTest : public ::testing::Test {
 protected:
  TagPageTest() : host_({}, VYN_ANNEX_MODULE) {}

  void SetUp() override { ASSERT_TRUE(host_.load_status().ok()) << host_.load_status().message(); }

  // page as "/page.html" from address with cookies; a form makes the request a POST.
  bridge::Response Render(const std::string& page, Form form = {}, std::string address = "10.0.0.1",
                          std::vector<bridge::NamedValue> cookies = {}) {
    bridge::Request request;
    request.path = "/page.html";
    request.method = form.empty() ? "GET" : "POST";
    request.form = std::move(form);
    request.remote_addr = std::move(address);
    request.cookies = std::move(cookies);
    return host_.Render(page, request);
  }

  ProbeHost host_;
};

}  // namespace host::testing

#endif  // VYN_HOST_TESTING_TAG_PAGE_TEST_H_
