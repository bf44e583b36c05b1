// The quiz console with the real module in the host's page processor over the embedded store:
// generating a composite quiz from a databank of 1,000 and of 10,000 questions, and the
// generation form (which lists the databank's categories).
//
// Each draw moves to the first matching question and skips to the drawn position, so a
// generation costs about draws x (average skip) index steps plus one copy per question; it must
// not read the databank's questions one by one. BM_Generate also counts the replacing of the
// quiz (deleting its questions, a new definition record and key) that every Generate does.
//
// The databank is filled in one session, straight through the store.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/testing/fixture.h"

namespace {

using host::bridge::NamedValue;
using host::bridge::Request;
using host::bridge::Response;
using host::testing::ProbeHost;

constexpr int kCategories = 10;

class Databank {
 public:
  explicit Databank(int questions) : host_({}, VYN_ANNEX_MODULE) {
    // The console makes the databank and the storage with their fields.
    Console({{"1vynQuizAction=XOV7T6", "Generate"}, {"vynQuiz_QuizName", "Bench"}});
    auto dbs = host_.services()->database->NewDatabases(host::store::SessionKind::kWrite);
    uint32_t h = 0;
    if (!dbs->Start("").ok() || !dbs->Open("__VYNDB__QuizQuestionDB__", &h).ok()) return;
    for (int i = 0; i < questions + kCategories; ++i) {
      const bool definition = i < kCategories;
      const std::string category = "Category " + std::to_string(i % kCategories);
      const std::vector<std::pair<const char*, host::store::Value>> values = {
          {"Username", "Admin"},
          {"QuestionID", "q" + std::to_string(i)},
          {"Category", category},
          {"Question", definition ? "" : "What is question " + std::to_string(i) + "?"},
          {"AnswerList", definition ? "" : "one__,__two__,__three__,__four"},
          {"Answer", definition ? "" : "B"},
          {"Difficulty", int64_t{1 + i % 10}},
          {"DefinitionRecord", int64_t{definition ? 1 : 0}},
          {"ImageLocation", ""},
      };
      if (!dbs->NewRecord(h).ok()) return;
      for (const auto& [field, value] : values) {
        if (!dbs->SetValue(h, field, value).ok()) return;
      }
      if (!dbs->AddRecord(h).ok()) return;
    }
    ok_ = dbs->End().ok();
  }

  Response Console(std::vector<NamedValue> form) {
    Request request;
    request.path = "/admin.html";
    request.method = "POST";
    request.form = std::move(form);
    return host_.Render("<vynQuiz mode=\"admin\">", request);
  }

  bool ok() const { return ok_; }

 private:
  ProbeHost host_;
  bool ok_ = false;
};

Databank& DatabankOf(int questions) {
  static std::map<int, std::unique_ptr<Databank>> made;
  auto& bank = made[questions];
  if (!bank) bank = std::make_unique<Databank>(questions);
  return *bank;
}

// Args: databank questions, questions drawn. Every category and difficulty.
void BM_Generate(benchmark::State& state) {
  Databank& bank = DatabankOf(static_cast<int>(state.range(0)));
  const std::string count = std::to_string(state.range(1));
  for (auto _ : state) {
    Response r = bank.Console({{"1vynQuizAction=R17OM0", "Generate"},
                               {"vynQuiz_QuizName", "Bench"},
                               {"vynQuiz_QuestionCount", count},
                               {"vynQuiz_PointValue", "5"},
                               {"vynQuiz_Category", ""},
                               {"vynQuiz_MinimumDifficulty", ""},
                               {"vynQuiz_MaximumDifficulty", ""}});
    if (r.failed || !bank.ok() || r.PageVariable("vynQuiz_ErrorMessage") != nullptr) {
      state.SkipWithError("generating failed");
    }
  }
}
BENCHMARK(BM_Generate)
    ->Args({1000, 50})
    ->Args({10000, 10})
    ->Args({10000, 50})
    ->Args({10000, 200})
    ->Unit(benchmark::kMillisecond);

// Args: databank questions. One category and a difficulty range: the search narrows first.
void BM_GenerateFromCategory(benchmark::State& state) {
  Databank& bank = DatabankOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Response r = bank.Console({{"1vynQuizAction=R17OM0", "Generate"},
                               {"vynQuiz_QuizName", "Bench"},
                               {"vynQuiz_QuestionCount", "50"},
                               {"vynQuiz_PointValue", "5"},
                               {"vynQuiz_Category", "Category 3"},
                               {"vynQuiz_MinimumDifficulty", "2"},
                               {"vynQuiz_MaximumDifficulty", "9"}});
    if (r.failed || !bank.ok() || r.PageVariable("vynQuiz_ErrorMessage") != nullptr) {
      state.SkipWithError("generating failed");
    }
  }
}
BENCHMARK(BM_GenerateFromCategory)->Arg(10000)->Unit(benchmark::kMillisecond);

// Args: databank questions. The form lists the categories (their definition records only).
void BM_GenerationForm(benchmark::State& state) {
  Databank& bank = DatabankOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Response r =
        bank.Console({{"1vynQuizAction=XOV7T6", "Generate"}, {"vynQuiz_QuizName", "Bench"}});
    if (r.failed || !bank.ok() || r.body.find("Category 9") == std::string::npos) {
      state.SkipWithError("the form failed");
    }
  }
}
BENCHMARK(BM_GenerationForm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Args: databank questions, page. A databank list page: the questions of one category (1,000 of
// them at 10,000), at its first page and at page 50.
void BM_DatabankListPage(benchmark::State& state) {
  Databank& bank = DatabankOf(static_cast<int>(state.range(0)));
  const std::string page = std::to_string(state.range(1));
  for (auto _ : state) {
    Response r = bank.Console({{"1vynQuizAction=RVGAPY", "Edit"},
                               {"vynQuiz_Category", "Category 3"},
                               {"vynQuiz_PageNumber", page}});
    if (r.failed || !bank.ok()) state.SkipWithError("the list failed");
  }
}
BENCHMARK(BM_DatabankListPage)->Args({10000, 0})->Args({10000, 50})->Unit(benchmark::kMillisecond);

// Args: databank questions. The composite quiz list, after a generated quiz.
void BM_CompositeQuizList(benchmark::State& state) {
  Databank& bank = DatabankOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Response r = bank.Console({{"1vynQuizAction=UXAHCK", "Edit Composite Quizzes"}});
    if (r.failed || !bank.ok()) state.SkipWithError("the list failed");
  }
}
BENCHMARK(BM_CompositeQuizList)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
