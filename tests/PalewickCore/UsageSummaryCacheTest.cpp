#include "PalewickCore/UsageSummaryCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PalewickCore/LocalDays.h"

namespace palewick {
namespace {

constexpr double hour = 3600;
constexpr double day = 24 * hour;

// 2025-03-10 09:00 in Berlin.
const Date start(763'286'400);

// A history of three weeks of use on three keys, one of them no longer listed, with the last
// run a day ago; readings then go on as a recorder would make them: time and visits added to
// the day of the moment.
class UsageSummaryCacheTest : public ::testing::Test {
 public:
  UsageSummaryCacheTest() {
    history.began = start - 21 * day;
    const LocalDays local(calendar);
    for (int i = 0; i < 21; ++i) {
      const std::string key = local.key(start - i * day);
      history.update("youtube.com", key, [&](UsageHistory::Totals& t) {
        t.seconds = 600 + 37 * i;
        t.visits = 2 + i % 3;
        t.grayLeft = i % 2;
        t.grayStayed = 1;
      });
      if (i % 4 != 0) {
        history.update("app:com.example.Game", key, [&](UsageHistory::Totals& t) {
          t.seconds = 1200.5 + i;
          t.visits = 1;
        });
      }
      history.update("gone.example", key, [&](UsageHistory::Totals& t) { t.seconds = 99; });
    }
  }

  // One reading at `now`: a minute and a visit on youtube.com today.
  void use(double seconds = 60) {
    history.update("youtube.com", LocalDays(calendar).key(now), [&](UsageHistory::Totals& t) {
      t.seconds += seconds;
      ++t.visits;
    });
  }

  Calendar calendar = Calendar::make("Europe/Berlin", "en_US");
  UsageHistory history;
  std::vector<std::string> hosts{"youtube.com", "app:com.example.Game", "news.example"};
  Date now = start;
  UsageSummaryCache cache;
};

// Through a day of readings, midnight, a change of time zone and of locale, unobserved time on
// a past day, other listed keys and a cleared history, every summary equals one made whole; the
// days before today are summed again only at those changes.
TEST_F(UsageSummaryCacheTest, EveryIncrementalSummaryEqualsOneMadeWhole) {
  struct Step {
    const char* name;
    std::function<void(UsageSummaryCacheTest&)> change;
    bool rebuilds;
  };
  const Step steps[] = {
      {"first", [](UsageSummaryCacheTest&) {}, true},
      {"a reading", [](UsageSummaryCacheTest& t) { t.use(); }, false},
      {"five more minutes",
       [](UsageSummaryCacheTest& t) {
         t.now = t.now + 300;
         t.use(300);
       },
       false},
      {"a reading on an unlisted key",
       [](UsageSummaryCacheTest& t) {
         t.history.update("gone.example", LocalDays(t.calendar).key(t.now),
                          [](UsageHistory::Totals& totals) { totals.seconds += 5; });
       },
       false},
      {"late evening",
       [](UsageSummaryCacheTest& t) {
         t.now = t.now + 14.9 * hour;
         t.use();
       },
       false},
      {"after midnight",
       [](UsageSummaryCacheTest& t) {
         t.now = t.now + 0.2 * hour;
         t.use();
       },
       true},
      {"the next reading", [](UsageSummaryCacheTest& t) { t.use(); }, false},
      {"another time zone",
       [](UsageSummaryCacheTest& t) { t.calendar = Calendar::make("America/New_York", "en_US"); },
       true},
      {"a reading there", [](UsageSummaryCacheTest& t) { t.use(); }, false},
      {"another locale",
       [](UsageSummaryCacheTest& t) { t.calendar = Calendar::make("America/New_York", "de_DE"); },
       true},
      {"unobserved time on a past day",
       [](UsageSummaryCacheTest& t) {
         const LocalDays local(t.calendar);
         t.history.addUnobserved(local.start(-3, t.now), local.start(-3, t.now) + 2 * hour, local);
       },
       true},
      {"unobserved time today",
       [](UsageSummaryCacheTest& t) {
         const LocalDays local(t.calendar);
         t.history.addUnobserved(local.start(0, t.now), local.start(0, t.now) + 2 * hour, local);
       },
       true},
      {"a site listed", [](UsageSummaryCacheTest& t) { t.hosts.push_back("gone.example"); }, true},
      {"cleared", [](UsageSummaryCacheTest& t) { t.history = t.history.cleared(t.now); }, true},
      {"a reading after clearing",
       [](UsageSummaryCacheTest& t) {
         t.now = t.now + 10;
         t.use();
       },
       false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(*this);
    const auto builds = cache.wholeBuilds();
    const UsageSummary made = UsageSummary::make(history, hosts, now, calendar);
    EXPECT_EQ(cache.summary(history, hosts, now, calendar), made);
    EXPECT_EQ(cache.wholeBuilds() - builds, step.rebuilds ? 1U : 0U);
  }
}

}  // namespace
}  // namespace palewick
