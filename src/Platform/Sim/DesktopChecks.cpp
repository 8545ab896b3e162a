// The general checks of the scenario language: diagnostic lines, files, timers, the workspace
// and the clocks.

#include <algorithm>
#include <cmath>
#include <functional>

#include "Platform/Sim/ScenarioCommands.h"

namespace palewick {

namespace {

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool startsWithTime(std::string_view line) {
  if (line.size() < 9) return false;
  for (const std::size_t at : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (line[at] < '0' || line[at] > '9') return false;
  }
  return line[2] == ':' && line[5] == ':' && line[8] == ' ';
}

// A line's text after its "HH:mm:ss " prefix; the whole line when it has none.
std::string_view afterTime(std::string_view line) {
  return startsWithTime(line) ? line.substr(9) : line;
}

// The diagnostic lines the check reads: of one client, or of all.
std::optional<std::string> readFrom(ScenarioReader& in) {
  if (in.accept("from")) return in.alias("client");
  return std::nullopt;
}

std::vector<std::string_view> linesOf(ScenarioRun& run, const std::optional<std::string>& from) {
  return run.desktop().transcript().diagnostics(from ? static_cast<ClientId>(run[*from])
                                                     : desktopClient);
}

std::string lastLines(const std::vector<std::string_view>& lines) {
  if (lines.empty()) return "no diagnostic lines";
  std::string text = std::to_string(lines.size()) + " lines, the last:";
  for (std::size_t at = lines.size() > 3 ? lines.size() - 3 : 0; at < lines.size(); ++at) {
    text += "\n    " + std::string(lines[at]);
  }
  return text;
}

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", value);
  return text;
}

void addLogChecks(ScenarioCommands& commands) {
  commands.add(
      "expect log", "[from C] [exactly|whole] \"TEXT\" [count N]",
      [](ScenarioReader& in) -> ScenarioAction {
        const auto from = readFrom(in);
        std::string mode = "contains";
        if (in.accept("exactly")) mode = "exactly";
        if (in.accept("whole")) mode = "whole";
        const std::string text = in.text("the text of a log line in quotes");
        std::optional<std::int64_t> count;
        if (in.accept("count")) count = in.integer("a number of lines");
        return [=](ScenarioRun& run) {
          const auto lines = linesOf(run, from);
          const auto matching = std::ranges::count_if(lines, [&](std::string_view line) {
            if (mode == "exactly") return afterTime(line) == text;
            if (mode == "whole") return line == text;
            return line.find(text) != std::string_view::npos;
          });
          if (count ? matching != *count : matching == 0) {
            run.fail(std::to_string(matching) + " matching lines among " + lastLines(lines));
          }
        };
      });
  commands.add("expect no-log", "[from C] \"TEXT\"", [](ScenarioReader& in) -> ScenarioAction {
    const auto from = readFrom(in);
    const std::string text = in.text("the text of a log line in quotes");
    return [=](ScenarioRun& run) {
      for (const auto line : linesOf(run, from)) {
        if (line.find(text) != std::string_view::npos) {
          run.fail("the line " + inQuotes(line));
          return;
        }
      }
    };
  });
  commands.add("expect log-order", "[from C] \"TEXT\" \"TEXT\" ...",
               [](ScenarioReader& in) -> ScenarioAction {
                 const auto from = readFrom(in);
                 std::vector<std::string> texts{in.text("the text of a log line in quotes")};
                 while (!in.atEnd()) texts.push_back(in.text("the text of a log line in quotes"));
                 return [=](ScenarioRun& run) {
                   const auto lines = linesOf(run, from);
                   std::size_t at = 0;
                   for (const auto& text : texts) {
                     while (at < lines.size() && lines[at].find(text) == std::string_view::npos) {
                       ++at;
                     }
                     if (at == lines.size()) {
                       run.fail("no line with " + inQuotes(text) + " after the ones before it; " +
                                lastLines(lines));
                       return;
                     }
                     ++at;
                   }
                 };
               });
}

void addFileChecks(ScenarioCommands& commands) {
  commands.add("expect file",
               "PATH exists|absent|unchanged|contains \"TEXT\"|lacks \"TEXT\"|equals @FIXTURE",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::filesystem::path path = in.word("an absolute path");
                 const std::string what =
                     in.choice({"exists", "absent", "unchanged", "contains", "lacks", "equals"});
                 std::string expected;
                 if (what == "contains" || what == "lacks") expected = in.text("a text in quotes");
                 if (what == "equals") expected = in.fixture();
                 return [=](ScenarioRun& run) {
                   auto& files = run.desktop().files();
                   const bool exists = files.exists(path) && !files.isFolder(path);
                   if (what == "absent") {
                     if (exists) run.fail("the file is there");
                     return;
                   }
                   if (!exists) {
                     run.fail("no file");
                     return;
                   }
                   const std::string bytes = files.readFile(path);
                   const auto shown = [&] {
                     return std::to_string(bytes.size()) + " bytes: " +
                            inQuotes(bytes.size() > 200 ? bytes.substr(0, 200) + "..." : bytes);
                   };
                   if (what == "unchanged") {
                     const auto& put = run.state<ScenarioFiles>().put;
                     const auto before = put.find(path);
                     if (before == put.end()) {
                       run.fail("a file the scenario never put there");
                     } else if (before->second != bytes) {
                       run.fail(shown());
                     }
                   } else {
                     const bool holds = bytes.find(expected) != std::string::npos;
                     if ((what == "contains" && !holds) || (what == "lacks" && holds) ||
                         (what == "equals" && bytes != expected)) {
                       run.fail(shown());
                     }
                   }
                 };
               });
}

void addWorldChecks(ScenarioCommands& commands) {
  commands.add("expect timers", "C N [every DURATION]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string client = in.alias("client");
    const std::int64_t count = in.integer("a number of timers");
    std::optional<double> every;
    if (in.accept("every")) every = in.duration("an interval such as 5s");
    return [=](ScenarioRun& run) {
      const auto timers = run.desktop().runLoop().liveTimers(static_cast<ClientId>(run[client]));
      const bool intervalsMatch = !every || std::ranges::all_of(timers, [&](double interval) {
        return std::abs(interval - *every) < 1e-9;
      });
      if (static_cast<std::int64_t>(timers.size()) != count || !intervalsMatch) {
        std::string seen = std::to_string(timers.size()) + " live repeating timers";
        for (const double interval : timers) seen += ", every " + seconds(interval);
        run.fail(seen);
      }
    };
  });
  commands.add("expect frontmost", "A|none", [](ScenarioReader& in) -> ScenarioAction {
    std::optional<std::string> app;
    if (!in.accept("none")) app = in.alias("app");
    return [=](ScenarioRun& run) {
      const auto front = run.desktop().workspace().frontmostApplication();
      const bool matches = app ? front && front->processIdentifier() == run[*app] : !front;
      if (!matches) {
        run.fail(front ? "pid " + std::to_string(front->processIdentifier()) + " frontmost"
                       : "no frontmost app");
      }
    };
  });
  commands.add("expect app", "A listed|unlisted|terminated|live|hidden|shown",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string app = in.alias("app");
                 const std::string state =
                     in.choice({"listed", "unlisted", "terminated", "live", "hidden", "shown"});
                 return [=](ScenarioRun& run) {
                   const auto process =
                       run.desktop().workspace().process(static_cast<std::int32_t>(run[app]));
                   std::string seen = !process                  ? "unlisted"
                                      : process->isTerminated() ? "listed, terminated"
                                      : process->isHidden()     ? "listed, live, hidden"
                                                                : "listed, live, shown";
                   const bool ok = state == "unlisted"     ? !process
                                   : !process              ? false
                                   : state == "terminated" ? process->isTerminated()
                                   : state == "live"       ? !process->isTerminated()
                                   : state == "hidden"     ? process->isHidden()
                                   : state == "shown"      ? !process->isHidden()
                                                           : true;
                   if (!ok) run.fail(seen);
                 };
               });
  commands.add("expect opened", "\"ADDRESS\" [count N]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string address = in.text("an address in quotes");
    std::int64_t count = 1;
    if (in.accept("count")) count = in.integer("a number of openings");
    return [=](ScenarioRun& run) {
      const auto& opened = run.desktop().workspace().opened();
      if (std::ranges::count(opened, address) != count) {
        std::string seen = std::to_string(opened.size()) + " addresses opened";
        for (const auto& each : opened) seen += "\n    " + each;
        run.fail(seen);
      }
    };
  });
  commands.add("expect clock", "DATE TIME", [](ScenarioReader& in) -> ScenarioAction {
    const LocalDateTime local = in.dateTime();
    return [=](ScenarioRun& run) {
      const auto& clocks = run.desktop().clocks();
      const auto expected = local.in(clocks.current());
      if (!expected || std::abs(*expected - clocks.now()) > 0.0005) {
        run.fail(clocks.now().debugText() + " in " + clocks.timeZone());
      }
    };
  });
  commands.add("expect locale", "ID", [](ScenarioReader& in) -> ScenarioAction {
    const std::string expected = in.word("a locale such as en_US_POSIX");
    return [=](ScenarioRun& run) {
      const std::string& seen = run.desktop().clocks().locale();
      if (seen != expected) run.fail(seen);
    };
  });
  commands.add("expect uptime", "DURATION", [](ScenarioReader& in) -> ScenarioAction {
    const double expected = in.duration("a duration such as 2h");
    return [=](ScenarioRun& run) {
      const double uptime = run.desktop().clocks().uptime();
      if (std::abs(uptime - expected) > 0.0005) run.fail(seconds(uptime));
    };
  });
}

}  // namespace

void addDesktopChecks(ScenarioCommands& commands) {
  addLogChecks(commands);
  addFileChecks(commands);
  addWorldChecks(commands);
}

}  // namespace palewick
