// One redraw of a window holding a list of 200 rows of two lines each (a name above a status
// line in the caption font, at most two lines), as the settings sidebar draws its sites: the
// tree built anew, laid out and drawn as cells. Beside it the same list of 20 rows: a redraw
// grows with the rows laid out, all of them, not only those in sight.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/HostingView.h"

namespace palewick::ui {
namespace {

void redrawOfRows(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::optional<std::string> selected = "row7";
  auto body = [&] {
    std::vector<View> rows;
    for (int i = 0; i < count; ++i) {
      rows.push_back(vstack(HorizontalAlignment::leading, 2,
                            {text("site" + std::to_string(i) + ".example.com"),
                             text("Gray after 3 opens in an hour; " + std::to_string(i % 4) +
                                  " opens left today, counted since the last reading")
                                 .font(Font::caption)
                                 .foregroundStyle(ForegroundStyle::secondary)
                                 .lineLimit(2)})
                         .tag("row" + std::to_string(i))
                         .id("row" + std::to_string(i)));
    }
    return list(Binding<std::optional<std::string>>([&] { return selected; },
                                                    [&](auto v) { selected = v; }),
                {section("Your sites and apps", std::move(rows))});
  };
  HostingView host(body, [](std::function<void()> work) { work(); });
  const Size content{270, 640};
  for (auto _ : state) {
    host.redraw();
    CellGrid grid = host.render({"Palewick Settings"}, content);
    benchmark::DoNotOptimize(grid);
  }
}
BENCHMARK(redrawOfRows)->Arg(200)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace palewick::ui
