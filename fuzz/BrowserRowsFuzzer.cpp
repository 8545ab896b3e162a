// Arbitrary script results built from the fuzzer's bytes (nested lists, integers of any size,
// reals, texts, the missing value, unavailable items), read by the probe as rows of browser
// windows and paired among a few window-server windows of the browser's process. No result may
// crash the reading, and every window it reports must come, in order, from a row of exactly six
// items, keyed by that row's id, paired at most once with one of the process's windows.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PalewickApp/BrowserProbe.h"
#include "PalewickCore/Host.h"
#include "Platform/AppleEvents.h"
#include "Platform/Sim/SimWindowServer.h"

namespace palewick {
namespace {

constexpr std::int32_t pid = 7;

std::optional<EventDescriptor> anyItem(FuzzedDataProvider& in, int depth);

EventDescriptor anyList(FuzzedDataProvider& in, int depth) {
  std::vector<std::optional<EventDescriptor>> items;
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, depth == 0 ? 12 : 8);
  for (std::size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) {
    items.push_back(anyItem(in, depth + 1));
  }
  return EventDescriptor::list(std::move(items));
}

std::optional<EventDescriptor> anyItem(FuzzedDataProvider& in, int depth) {
  switch (in.ConsumeIntegralInRange(0, 9)) {
    case 0:
      return std::nullopt;
    case 1:
      return EventDescriptor::missingValue();
    case 2:
      return EventDescriptor::integer(in.ConsumeIntegral<std::int64_t>());
    case 3:
      return EventDescriptor::integer(in.ConsumeIntegralInRange<std::int64_t>(-5, 400));
    case 4:
      return EventDescriptor::real(in.ConsumeFloatingPoint<double>());
    case 5:
      return EventDescriptor::text(in.ConsumeRandomLengthString(40));
    case 6:
      return EventDescriptor::text(std::to_string(in.ConsumeIntegral<std::int64_t>()));
    default:
      if (depth >= 4) return EventDescriptor::text("deep");
      return anyList(in, depth);
  }
}

}  // namespace
}  // namespace palewick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace palewick;
  FuzzedDataProvider in(data, size);

  SimWindowServer server;
  server.addScreen(Rect(0, 0, 400, 300));
  std::set<std::int64_t> own;
  const int windows = in.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < windows; ++i) {
    const auto number = server.open(
        {.ownerPID = in.ConsumeBool() ? pid : pid + 1,
         .bounds = Rect(in.ConsumeIntegralInRange(-5, 300), in.ConsumeIntegralInRange(-5, 300),
                        in.ConsumeIntegralInRange(0, 300), in.ConsumeIntegralInRange(0, 300)),
         .minimized = in.ConsumeBool()});
    if (server.window(number)->ownerPID == pid) own.insert(number);
  }
  BrowserProbe::Previous previous;
  const int earlier = in.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < earlier; ++i) {
    previous[WindowKey{"b", in.ConsumeIntegralInRange<std::int64_t>(-2, 400)}] =
        in.ConsumeIntegralInRange<std::int64_t>(99, 104);
  }
  const std::optional<EventDescriptor> result =
      in.ConsumeBool() ? std::optional(anyList(in, 0)) : anyItem(in, 0);

  const std::vector<ProbedWindow> reported =
      BrowserProbe::windows("b", pid, result, previous, server);

  std::vector<EventDescriptor> rows;
  for (std::int64_t i = 1; result && i <= result->numberOfItems(); ++i) {
    const auto row = result->descriptorAtIndex(i);
    if (row && row->numberOfItems() == 6) rows.push_back(*row);
  }
  if (reported.size() != rows.size()) std::abort();
  std::set<std::int64_t> paired;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ProbedWindow& window = reported[i];
    const auto id = rows[i].descriptorAtIndex(1);
    if (window.key.browser != "b" || window.key.window != (id ? id->int32Value() : 0)) {
      std::abort();
    }
    if (window.key.window < std::numeric_limits<std::int32_t>::min() ||
        window.key.window > std::numeric_limits<std::int32_t>::max()) {
      std::abort();
    }
    if (window.screenWindow) {
      if (!own.contains(window.screenWindow->number)) std::abort();
      if (!paired.insert(window.screenWindow->number).second) std::abort();
    }
    const auto address = rows[i].descriptorAtIndex(6);
    const auto text = address ? address->stringValue() : std::nullopt;
    if (window.host != (text ? Host::normalize(*text) : std::nullopt)) std::abort();
  }
  return 0;
}
