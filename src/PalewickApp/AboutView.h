#pragma once

// The About window's content: the product's name, tag line and version, what it does, why it
// uses color, how it works, what sets it apart, its privacy promise and the research it rests
// on, with links to the studies. Fixed content; the version line comes from the main bundle.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/MainBundle.h"
#include "Platform/UI/View.h"

namespace palewick {

class AboutView {
 public:
  // One research source; `id` (authors and year) is also the citation and names the row.
  struct Source {
    std::string id;
    std::string note;
    std::string url;
    bool operator==(const Source&) const = default;
  };
  // One row of the fixed table: label, note, link.
  struct Row {
    std::string_view label;
    std::string_view note;
    std::string_view link;
  };

  static constexpr double width = 460, height = 620;

  explicit AboutView(const MainBundle& bundle) : bundle_(bundle) {}

  ui::View body() const;

  // The table's sources, built once on first use.
  static const std::vector<Source>& sources();
  // The rows whose link parses as an address, in order.
  static std::vector<Source> sourcesFrom(std::span<const Row> rows);
  static std::span<const Row> table();

 private:
  std::string version() const;
  static ui::View section(std::string title, std::string paragraph);

  const MainBundle& bundle_;
};

}  // namespace palewick
