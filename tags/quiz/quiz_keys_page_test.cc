// Grade database keys when two hosts share one store. Each host here has its own copy of the
// module (a copied file is loaded apart, with its own counter and generators, as in another
// process) and its own connection to the same data folder, and both carry the same host number.
// Started in the same second, their key generators make the same keys; the store must still end
// up with a different key for every quiz.
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "host/testing/tag_page_test.h"

namespace tags::quiz {
namespace {

namespace fs = std::filesystem;
using host::bridge::Request;
using host::bridge::Response;

// One host over a shared data folder.
class SharedStoreHost {
 public:
  SharedStoreHost(const fs::path& module, const fs::path& data) {
    host::bridge::Preferences::Open(data / "preferences.txt", &prefs_);
    services_.site_folder = data.parent_path();
    services_.files_folder = data / "files";
    services_.host_id = 4242;
    services_.preferences = prefs_.get();
    host::store::StoreConfig config;
    config.data_folder = data;
    std::string error;
    database_ = host::store::DatabaseService::Open(config, &error);
    services_.database = database_.get();
    status_ = host::bridge::Module::Load(module.string(), &services_, &module_);
    processor_ = std::make_unique<host::page::Processor>(&services_, module_.get(),
                                                         host::page::ProcessorOptions());
  }

  bool ok() const { return database_ != nullptr && status_.ok(); }

  Response Create(const std::string& quiz) {
    Request request;
    request.path = "/page.html";
    request.method = "POST";
    request.remote_addr = "10.0.0.1";
    request.form = {{"1vynQuizAction=WASZTH", "Create"}, {"vynQuiz_QuizName", quiz}};
    Response response;
    processor_->ProcessPageText(request, "<vynQuiz mode=\"admin\">", &response);
    return response;
  }

 private:
  std::unique_ptr<host::bridge::Preferences> prefs_;
  std::unique_ptr<host::store::DatabaseService> database_;
  host::bridge::HostServices services_;
  host::Status status_;
  std::unique_ptr<host::bridge::Module> module_;
  std::unique_ptr<host::page::Processor> processor_;
};

TEST(QuizKeysTest, TwoHostsOnOneStoreNeverShareAKey) {
  host::testing::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / "files");
  std::vector<std::unique_ptr<SharedStoreHost>> hosts;
  for (const char* name : {"a.so", "b.so"}) {
    fs::copy_file(VYN_ANNEX_MODULE, dir.path() / name);
    hosts.push_back(std::make_unique<SharedStoreHost>(dir.path() / name, data));
    ASSERT_TRUE(hosts.back()->ok());
  }

  constexpr int kQuizzesEach = 5;
  std::vector<std::thread> threads;
  for (size_t h = 0; h < hosts.size(); ++h) {
    threads.emplace_back([&, h] {
      for (int i = 0; i < kQuizzesEach; ++i) {
        Response r = hosts[h]->Create("Quiz " + std::to_string(h) + "-" + std::to_string(i));
        EXPECT_FALSE(r.failed) << host::testing::Errors(r);
      }
    });
  }
  for (auto& t : threads) t.join();

  std::string error;
  auto dbs = host::store::DatabaseService::Open({data, {}, {}}, &error);
  ASSERT_NE(nullptr, dbs);
  auto databases = dbs->NewDatabases(host::store::SessionKind::kWrite);
  uint32_t handle = 0;
  ASSERT_TRUE(databases->Start("").ok());
  ASSERT_TRUE(databases->Open("__VYNDB__Quiz_Storage__", &handle).ok());
  ASSERT_TRUE(databases->Search(handle, "DefinitionRecord='1'").ok());
  std::set<std::string> keys;
  int quizzes = 0;
  for (auto d = host::store::Direction::kFirst; databases->Move(handle, d).ok();
       d = host::store::Direction::kNext) {
    host::store::Value key;
    ASSERT_TRUE(
        databases->GetValue(handle, "QuestionID", host::store::ValueForm::kText, &key).ok());
    keys.insert(std::get<std::string>(key));
    ++quizzes;
  }
  ASSERT_TRUE(databases->End().ok());
  EXPECT_EQ(2 * kQuizzesEach, quizzes);
  EXPECT_EQ(static_cast<size_t>(quizzes), keys.size()) << "two quizzes share a grade database key";
}

}  // namespace
}  // namespace tags::quiz
