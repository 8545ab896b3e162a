// One whole reading of the core as the gray controller runs it every few seconds: 30 browser
// windows of three browsers and 10 windows of listed apps in a 60-window stack, 200 rules;
// frame pairing per browser, visibility per window, a tracker update and a usage recording.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BenchRules.h"
#include "PalewickCore/FramePairing.h"
#include "PalewickCore/UsageRecorder.h"
#include "PalewickCore/Visibility.h"
#include "PalewickCore/VisitTracker.h"
#include "Platform/Calendar.h"

namespace palewick {
namespace {

constexpr std::int32_t ownPID = 1;  // the overlays' owner, never counted as covering
constexpr int browserCount = bench::browserCount;
constexpr int windowsPerBrowser = bench::windowsPerBrowser;
constexpr int appWindowCount = bench::listedAppCount;
constexpr int otherWindowCount = bench::otherWindowCount;

const char* const browserIDs[browserCount] = {"com.google.Chrome", "com.apple.Safari",
                                              "org.mozilla.firefox"};

struct Desktop {
  std::vector<Visibility::Window> stack;  // front-most first
  // Per browser: the frames its script reports, in its own order, and its stack windows.
  std::vector<Rect> reported[browserCount];
  std::vector<Rect> among[browserCount];
  std::vector<std::int64_t> amongNumbers[browserCount];
  std::vector<std::optional<std::int64_t>> previous[browserCount];
  std::vector<std::int64_t> appWindowNumbers;

  Desktop() {
    int number = 1000;
    for (int index = 0;
         index < browserCount * windowsPerBrowser + appWindowCount + otherWindowCount; ++index) {
      Visibility::Window window{number++, bench::cascadeFrame(index), 0, 0, 1.0};
      if (index % 6 == 5 && otherWindowCount > 0) {
        window.ownerPID = 900 + index;            // some other program's window
        if (index % 12 == 11) window.layer = 25;  // a panel, never covering
      } else if (static_cast<int>(appWindowNumbers.size()) < appWindowCount && index % 4 == 3) {
        window.ownerPID = 500 + static_cast<std::int32_t>(appWindowNumbers.size());
        appWindowNumbers.push_back(window.number);
      } else {
        const int browser = index % browserCount;
        if (static_cast<int>(among[browser].size()) >= windowsPerBrowser) {
          window.ownerPID = 800 + index;
        } else {
          window.ownerPID = 100 + browser;
          among[browser].push_back(window.frame);
          amongNumbers[browser].push_back(window.number);
        }
      }
      stack.push_back(window);
    }
    for (int browser = 0; browser < browserCount; ++browser) {
      // The script lists windows in its own order, frames off by a rounding here and there.
      for (auto it = among[browser].rbegin(); it != among[browser].rend(); ++it) {
        Rect frame = *it;
        frame.origin.x += 0.5;
        reported[browser].push_back(frame);
      }
      previous[browser].assign(reported[browser].size(), std::nullopt);
    }
  }
};

std::string hostOf(int browser, int window, std::int64_t round) {
  const int site = (browser * 37 + window * 11 + static_cast<int>(round / 12)) % 260;
  if (site < appWindowCount) return "www.unlisted" + std::to_string(site) + ".org";
  return "www.site" + std::to_string(site) + ".example";
}

void readingWith(benchmark::State& state, const Calendar& calendar) {
  const RuleSet ruleSet = bench::busyRules();
  Desktop desktop;
  VisitTracker tracker;
  UsageRecorder recorder{UsageHistory{}};
  const VisitTracker::Requests requests;
  Date now = *calendar.date(9, 0, *calendar.date(2025, 3, 10));
  recorder.appStarted(now, std::nullopt, calendar);
  std::int64_t round = 0;
  std::vector<BrowserWindow> windows;
  windows.reserve(browserCount * windowsPerBrowser + appWindowCount);

  for (auto _ : state) {
    ++round;
    now += 5;
    windows.clear();
    for (int browser = 0; browser < browserCount; ++browser) {
      auto paired = FramePairing::pair(desktop.reported[browser], desktop.among[browser],
                                       desktop.previous[browser]);
      for (std::size_t i = 0; i < paired.size(); ++i) {
        BrowserWindow window{{browserIDs[browser], static_cast<std::int64_t>(i)},
                             hostOf(browser, static_cast<int>(i), round),
                             false};
        if (paired[i]) {
          const std::int64_t number =
              desktop.amongNumbers[browser][static_cast<std::size_t>(*paired[i])];
          const auto share = Visibility::uncoveredFraction(number, desktop.stack, ownPID);
          window.isOnScreen = share && *share >= Visibility::visibleFraction;
        }
        windows.push_back(std::move(window));
      }
      desktop.previous[browser] = std::move(paired);
    }
    for (int app = 0; app < appWindowCount; ++app) {
      const std::int64_t number = desktop.appWindowNumbers[static_cast<std::size_t>(app)];
      const auto share = Visibility::uncoveredFraction(number, desktop.stack, ownPID);
      windows.push_back({{bench::listedAppID(app), number},
                         "app:" + bench::listedAppID(app),
                         share && *share >= Visibility::visibleFraction});
    }
    benchmark::DoNotOptimize(
        tracker.update(ruleSet, windows, now, calendar, requests, std::nullopt));
    recorder.record(tracker.sightings(), now, true, calendar);
  }
  state.counters["windows"] = static_cast<double>(windows.size());
}

void reading(benchmark::State& state) {
  readingWith(state, Calendar::make("Europe/Berlin", "de_DE"));
}

// The same with a calendar that has already written every text and weekday name, as the user's
// calendar has once the status menu or the settings window showed: the copies the reading makes
// of it must stay as cheap as those of a fresh one.
void readingWithFormattedCalendar(benchmark::State& state) {
  const Calendar calendar = Calendar::make("Europe/Berlin", "de_DE");
  const Date someDay = *calendar.date(2025, 3, 10);
  benchmark::DoNotOptimize(calendar.shortTimeText(someDay));
  benchmark::DoNotOptimize(calendar.mediumDateText(someDay));
  benchmark::DoNotOptimize(calendar.longDateText(someDay));
  benchmark::DoNotOptimize(calendar.monthDayText(someDay));
  benchmark::DoNotOptimize(calendar.weekdayNames());
  benchmark::DoNotOptimize(calendar.shortWeekdayNames());
  readingWith(state, calendar);
}

BENCHMARK(reading)->Unit(benchmark::kMicrosecond);
BENCHMARK(readingWithFormattedCalendar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace palewick
