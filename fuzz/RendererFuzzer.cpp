// Any bytes as the texts of every kind of element, laid out and drawn in a window of a size the
// bytes choose: never a crash, and no cell holds a control character or ill-formed UTF-8.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/UI/HostingView.h"

using namespace palewick::ui;

namespace {

void check(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || u_charType(c) == U_CONTROL_CHAR || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069)) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int columns = 1 + data[0] % 80;
  const int rows = 1 + data[1] % 40;
  const int limit = data[2] % 4;
  std::vector<std::string> t;
  std::string current;
  for (std::size_t i = 3; i < size; ++i) {
    if (data[i] == 0xFF) {
      t.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  t.push_back(current);
  while (t.size() < 12) t.push_back(t[t.size() % (t.size() ? t.size() : 1)]);
  std::string field = t[5];
  bool on = limit % 2 == 0, shown = limit == 3;
  std::optional<std::string> selected = t[9];
  auto body = [&] {
    View words = text(t[0]);
    if (limit > 0) words = std::move(words).lineLimit(limit);
    if (limit == 2) words = std::move(words).truncationMode(TruncationMode::middle);
    return scrollView(
               vstack(
                   HorizontalAlignment::leading, 4,
                   {std::move(words), link(t[1], t[2]),
                    hstack(VerticalAlignment::center, std::nullopt,
                           {button(t[3], [] {}).buttonStyle(ButtonStyle::borderedProminent),
                            spacer(), image(Image::systemSymbol(t[4]))}),
                    textField(t[4],
                              Binding<std::string>([&] { return field; },
                                                   [&](std::string v) { field = v; }),
                              t[6]),
                    toggle(t[7], Binding<bool>([&] { return on; }, [&](bool v) { on = v; })),
                    picker(t[8], Binding<std::int64_t>::constant(0), {t[9], t[10]})
                        .pickerStyle(limit == 1 ? PickerStyle::segmented : PickerStyle::radioGroup),
                    stepper(t[10], Binding<std::int64_t>::constant(1), 0, 2), labeled(t[11], t[0]),
                    groupBox(t[1], text(t[2]).multilineTextAlignment(HorizontalAlignment::center)),
                    form({section(t[3], {labeled(t[4], t[5]), text(t[6]).textSelection()})})
                        .frame(std::nullopt, 64),
                    list(Binding<std::optional<std::string>>([&] { return selected; },
                                                             [&](auto v) { selected = v; }),
                         {section(t[7], {text(t[8]).tag(t[9]), text(t[10]).tag(t[11])})})
                        .frame(std::nullopt, 48)})
                   .padding(8))
        .confirmationDialog(t[0], Binding<bool>::constant(shown), {{t[1], ButtonRole::none, {}}},
                            t[2]);
  };
  HostingView host(body, [](std::function<void()> work) { work(); });
  const palewick::Size content{columns * pointsPerColumn, rows * pointsPerRow};
  host.layout(content);
  host.focusNext();
  const CellGrid grid = host.render({t[11], true, true, false, true}, content);
  for (int y = 0; y < grid.rows(); ++y) {
    for (int x = 0; x < grid.columns(); ++x) {
      const Cell& cell = grid.at(x, y);
      if (cell.width != 0 && cell.text.empty()) std::abort();
      check(cell.text);
    }
  }
  return 0;
}
