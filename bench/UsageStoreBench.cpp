// Loading and saving the usage history file at the sizes it reaches: a full year and more of
// retention (400 days) with 15 rule keys a day, a heavy user's list, and with 100 keys a day
// and every counter set, the largest file we plan for.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "PalewickCore/LocalDays.h"
#include "PalewickCore/UsageStore.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

// Every counter set, with the odd fractions that seconds summed over readings carry.
UsageHistory historyOf(int dayCount, int keyCount) {
  const LocalDays local(Calendar::make("Europe/Berlin", "en_US_POSIX"));
  const Date today(788918400.0);
  UsageHistory history;
  history.began = local.start(-(dayCount - 1), today) + 37.25;
  history.lastRun =
      UsageHistory::Run{today + 123.456789,
                        UsageHistory::Stop{today + 123.456789, UsageHistory::StopReason::userQuit}};
  for (int d = 0; d < dayCount; ++d) {
    auto& day = history.days[local.key(local.start(-d, today))];
    day.unobservedSeconds = 3600.0 / 7.0 * (d % 11 + 1);
    for (int k = 0; k < keyCount; ++k) {
      auto& totals = day.sites["site-" + std::to_string(k) + ".example.com"];
      totals.seconds = 5.001234567 * (d * 31 + k * 17 + 1);
      totals.graySeconds = totals.seconds / 3.0;
      totals.visits = d % 9 + k % 5 + 1;
      totals.grayLeft = k % 3 + 1;
      totals.grayStayed = d % 4 + 1;
    }
  }
  return history;
}

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "palewick-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void reportSize(benchmark::State& state, const UsageStore& store) {
  state.counters["fileBytes"] = static_cast<double>(fs::file_size(store.fileURL()));
}

void BM_Save(benchmark::State& state) {
  const Folder folder;
  LocalFileSystem files;
  const UsageStore store(folder.path(), files);
  const UsageHistory history =
      historyOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) store.save(history);
  reportSize(state, store);
}

void BM_Load(benchmark::State& state) {
  const Folder folder;
  LocalFileSystem files;
  const UsageStore store(folder.path(), files);
  store.save(historyOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  for (auto _ : state) {
    auto loaded = store.load();
    benchmark::DoNotOptimize(loaded);
  }
  reportSize(state, store);
}

BENCHMARK(BM_Save)->Args({400, 15})->Args({400, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Args({400, 15})->Args({400, 100})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace palewick
