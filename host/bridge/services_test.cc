#include "host/bridge/services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/testing/fixture.h"

namespace host::bridge {
namespace {

namespace fs = std::filesystem;

// Where a module may write: beside the page, inside the site, never through a link out of it.
TEST(ResolveModulePathTest, StaysInsideTheSite) {
  host::testing::TempDir dir;
  const fs::path site = dir.path() / "site";
  const fs::path outside = dir.path() / "outside";
  fs::create_directories(site / "quiz" / "old");
  fs::create_directories(outside);
  std::ofstream(outside / "secret.txt") << "x";
  fs::create_directory_symlink(outside, site / "out");              // a folder link leading out
  fs::create_symlink(outside / "secret.txt", site / "leak.txt");    // a file link leading out
  fs::create_symlink(outside / "none.txt", site / "dangling.txt");  // followed on creation
  fs::create_directory_symlink(site / "quiz", site / "alias");      // a link inside: fine
  // A site folder named through a link resolves like its real place.
  fs::create_directory_symlink(site, dir.path() / "site-link");

  static const struct {
    const char* page_folder;
    const char* name;
    const char* resolved;  // below the site; nullptr: refused
  } kCases[] = {
      {"/", "form.txt", "/form.txt"},
      {"/", "quiz/form.txt", "/quiz/form.txt"},
      {"/quiz/", "form.txt", "/quiz/form.txt"},  // beside the page, as vynInclude finds it
      {"/quiz/", "./old/form.txt", "/quiz/old/form.txt"},
      {"/", "new/form.txt", "/new/form.txt"},  // a missing folder is the writer's failure
      {"/", "alias/form.txt", "/alias/form.txt"},
      {"/", "", nullptr},
      {"/", "/etc/passwd", nullptr},
      {"/", "/quiz/form.txt", nullptr},  // absolute, even inside the site
      {"/", "../form.txt", nullptr},
      {"/quiz/", "../form.txt", nullptr},  // a step up, even inside the site
      {"/", "quiz/../../form.txt", nullptr},
      {"/", "quiz/..", nullptr},
      {"/", "quiz\\form.txt", nullptr},
      {"/", "quiz/", nullptr},
      {"/", "out/form.txt", nullptr},
      {"/", "out/secret.txt", nullptr},
      {"/", "leak.txt", nullptr},
      {"/", "dangling.txt", nullptr},
  };
  for (const fs::path& root : {site, dir.path() / "site-link"}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.page_folder) + " " + c.name + " in " + root.string());
      fs::path resolved;
      const bool ok = ResolveModulePath(root, c.page_folder, c.name, &resolved);
      if (c.resolved == nullptr) {
        EXPECT_FALSE(ok) << resolved;
      } else {
        ASSERT_TRUE(ok);
        EXPECT_EQ(site.string() + c.resolved, resolved.string());
      }
    }
  }
}

}  // namespace
}  // namespace host::bridge
