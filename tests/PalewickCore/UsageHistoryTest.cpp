#include "PalewickCore/UsageHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Support/UsageHistoryPrinting.h"

namespace palewick {

namespace {

Date local(const Calendar& calendar, long year, long month, long day, int hh = 0, int mm = 0) {
  return *calendar.date(hh, mm, *calendar.date(year, month, day));
}

class UsageHistoryTest : public ::testing::Test {
 protected:
  Calendar calendar = Calendar::make("Europe/Berlin", "de_DE");
  LocalDays days{calendar};
};

TEST_F(UsageHistoryTest, AFreshHistoryHasTheCurrentVersionAndNothingElse) {
  const UsageHistory fresh;
  EXPECT_EQ(fresh.schemaVersion, 1);
  EXPECT_FALSE(fresh.began);
  EXPECT_FALSE(fresh.lastRun);
  EXPECT_TRUE(fresh.days.empty());
}

TEST_F(UsageHistoryTest, CoversADayOnlyWhenItBeganByItsStartAndAtMostAnHourWentUnobserved) {
  const Date dayStart = local(calendar, 2025, 6, 1);
  struct Case {
    const char* what;
    std::optional<Date> began;
    std::optional<double> unobserved;  // absent: no entry for the day
    bool covered;
  };
  const Case cases[] = {
      {"never began", std::nullopt, std::nullopt, false},
      {"began at the day's start", dayStart, std::nullopt, true},
      {"began a second later", dayStart + 1, std::nullopt, false},
      {"began earlier, an hour unobserved", dayStart - 86400, 3600, true},
      {"began earlier, more than an hour unobserved", dayStart - 86400, 3600.5, false},
  };
  for (const auto& c : cases) {
    UsageHistory history;
    history.began = c.began;
    if (c.unobserved) history.days["2025-06-01"].unobservedSeconds = *c.unobserved;
    history.days["2025-06-02"].unobservedSeconds = 86400;  // another day does not matter
    EXPECT_EQ(history.covers(dayStart, days), c.covered) << c.what;
  }
}

TEST_F(UsageHistoryTest, UpdateCreatesTheDayAndTheEntryAtZeroBeforeChangingIt) {
  UsageHistory history;
  history.update("example.com", "2025-06-01",
                 [](UsageHistory::Totals& totals) { ++totals.visits; });
  history.update("app:com.example.Mail", "2025-06-01", [](UsageHistory::Totals&) {});
  const auto& day = history.days.at("2025-06-01");
  EXPECT_EQ(day.unobservedSeconds, 0);
  EXPECT_EQ(day.sites.at("example.com"), (UsageHistory::Totals{0, 0, 1, 0, 0}));
  EXPECT_TRUE(day.sites.at("app:com.example.Mail").isZero());

  history.update("example.com", "2025-06-01",
                 [](UsageHistory::Totals& totals) { totals.seconds += 15; });
  EXPECT_EQ(history.days.at("2025-06-01").sites.at("example.com"),
            (UsageHistory::Totals{15, 0, 1, 0, 0}));
}

TEST_F(UsageHistoryTest, UnobservedTimeIsSpreadOverTheLocalDaysItCovers) {
  UsageHistory history;
  history.days["2025-03-30"].sites["example.com"].seconds = 60;
  history.addUnobserved(local(calendar, 2025, 3, 29, 18), local(calendar, 2025, 3, 31, 9), days);
  EXPECT_EQ(history.days.at("2025-03-29").unobservedSeconds, 6 * 3600);
  EXPECT_EQ(history.days.at("2025-03-30").unobservedSeconds, 23 * 3600);
  EXPECT_EQ(history.days.at("2025-03-30").sites.at("example.com").seconds, 60);
  EXPECT_EQ(history.days.at("2025-03-31").unobservedSeconds, 9 * 3600);

  const UsageHistory before = history;
  history.addUnobserved(local(calendar, 2025, 4, 2), local(calendar, 2025, 4, 2), days);
  history.addUnobserved(local(calendar, 2025, 4, 3), local(calendar, 2025, 4, 2), days);
  EXPECT_EQ(history, before);
}

TEST_F(UsageHistoryTest, PruneKeepsTodayAndTheThreeHundredNinetyNineDaysBefore) {
  UsageHistory history;
  history.began = Date(1);
  history.lastRun = UsageHistory::Run{Date(2), std::nullopt};
  for (const char* key : {"0000-00-00", "2024-01-07", "2024-01-08", "2024-06-30", "2025-02-10",
                          "2025-02-11", "2031-01-01", "garbage"}) {
    history.days[key].unobservedSeconds = 1;
  }
  history.prune(local(calendar, 2025, 2, 10, 0, 30), days);
  std::vector<std::string> kept;
  for (const auto& [key, day] : history.days) kept.push_back(key);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"2024-01-08", "2024-06-30", "2025-02-10", "2025-02-11",
                                            "2031-01-01", "garbage"}));
  EXPECT_EQ(history.began, Date(1));
  EXPECT_EQ(history.lastRun->lastAlive, Date(2));
}

TEST_F(UsageHistoryTest, ClearingKeepsOnlyTheLastRunAndBeginsAtTheClearingTime) {
  UsageHistory history;
  history.began = Date(100);
  history.lastRun = UsageHistory::Run{
      Date(500), UsageHistory::Stop{Date(500), UsageHistory::StopReason::shutdown}};
  history.days["2025-06-01"].sites["example.com"].visits = 3;
  const UsageHistory cleared = history.cleared(Date(900.25));
  EXPECT_EQ(cleared.schemaVersion, UsageHistory::currentSchemaVersion);
  EXPECT_EQ(cleared.began, Date(900.25));
  EXPECT_EQ(cleared.lastRun, history.lastRun);
  EXPECT_TRUE(cleared.days.empty());
}

}  // namespace
}  // namespace palewick
