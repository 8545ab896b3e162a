#include "PalewickApp/AboutView.h"

#include <array>

#include "PalewickCore/ParsedUri.h"

namespace palewick {

namespace {

constexpr std::array<AboutView::Row, 5> rows{{
    {"Wolfe & Horowitz, 2004", "Color is one of the features that guide attention",
     "https://doi.org/10.1038/nrn1411"},
    {"Zimmermann & Sobolev, 2023", "Randomized field experiment: grayscale cut screen time at once",
     "https://doi.org/10.1089/cyber.2022.0027"},
    {"Holte & Ferraro, 2020", "About 38 minutes a day less",
     "https://doi.org/10.1080/03623319.2020.1737461"},
    {"Holte, Giesen & Ferraro, 2021", "133 students: less screen time and anxiety in grayscale",
     "https://doi.org/10.1007/s12144-021-02020-y"},
    {"Dekker & Baumgartner, 2023", "About 20 minutes a day less",
     "https://doi.org/10.1177/20501579231212062"},
}};

bool parses(std::string_view link) {
  if (link.empty()) return false;
  const ParsedUri uri(link);
  return uri.get() != nullptr;
}

}  // namespace

std::span<const AboutView::Row> AboutView::table() { return rows; }

std::vector<AboutView::Source> AboutView::sourcesFrom(std::span<const Row> table) {
  std::vector<Source> list;
  for (const auto& row : table) {
    if (!parses(row.link)) continue;
    list.push_back({std::string(row.label), std::string(row.note), std::string(row.link)});
  }
  return list;
}

const std::vector<AboutView::Source>& AboutView::sources() {
  static const std::vector<Source> built = sourcesFrom(table());
  return built;
}

std::string AboutView::version() const {
  const auto info = bundle_.infoDictionary();
  if (info) {
    const auto shortVersion = info->find("CFBundleShortVersionString");
    if (shortVersion != info->end()) {
      if (const auto* text = std::get_if<std::string>(&shortVersion->second.content)) {
        std::string build = "1";
        const auto number = info->find("CFBundleVersion");
        if (number != info->end()) {
          if (const auto* b = std::get_if<std::string>(&number->second.content)) build = *b;
        }
        return "Version " + *text + " (" + build + ")";
      }
    }
  }
  return "Development build";
}

ui::View AboutView::section(std::string title, std::string paragraph) {
  using namespace ui;
  return vstack(
      HorizontalAlignment::leading, 4,
      {text(std::move(title)).font(Font::headline), text(std::move(paragraph)).font(Font::body)});
}

ui::View AboutView::body() const {
  using namespace ui;
  const auto all = table();
  std::vector<View> sourceRows;
  for (const auto& source : sources()) {
    sourceRows.push_back(
        vstack(HorizontalAlignment::leading, 1,
               {link(source.id, source.url),
                text(source.note).font(Font::caption).foregroundStyle(ForegroundStyle::secondary)})
            .id(source.id));
  }
  return scrollView(
             vstack(
                 HorizontalAlignment::leading, 14,
                 {
                     vstack(HorizontalAlignment::leading, 2,
                            {text("Palewick").font(Font::largeTitle).bold(),
                             text("Bring back your focus.")
                                 .font(Font::title3)
                                 .foregroundStyle(ForegroundStyle::secondary),
                             text(version())
                                 .font(Font::caption)
                                 .foregroundStyle(ForegroundStyle::secondary)
                                 .textSelection()}),
                     text("Palewick turns the websites and apps you choose black and white once "
                          "you reach the limits you set. It's a nudge, not a lock: everything "
                          "still works, it just gets less tempting.")
                         .font(Font::body),
                     section("Why color?",
                             "Color pulls your attention (" + std::string(all[0].label) +
                                 "). Take it away, and the pull fades: in published studies, "
                                 "people who turned their phones gray used them 20 to 50 minutes "
                                 "less a day (for example, " +
                                 std::string(all[1].label) + ")."),
                     vstack(HorizontalAlignment::leading, 4,
                            {text("How it works").font(Font::headline),
                             text("1. List the sites and apps that pull you in.").font(Font::body),
                             text("2. Set limits: minutes, opens, active hours, days off.")
                                 .font(Font::body),
                             text("3. Use your Mac as usual. When you reach a limit, that site or "
                                  "app turns gray. The last 7 days show how it's going.")
                                 .font(Font::body)}),
                     vstack(HorizontalAlignment::leading, 4,
                            {text("What's different").font(Font::headline),
                             text("\u2022 No browser extension needed.").font(Font::body),
                             text("\u2022 Only the window showing a listed site or app goes gray.")
                                 .font(Font::body),
                             text("\u2022 Works on any number of displays, in any arrangement.")
                                 .font(Font::body),
                             text("\u2022 Private: what you browse and use never leaves your Mac.")
                                 .font(Font::body)}),
                     section("Privacy",
                             "Your sites, apps, limits, and stats stay on this Mac. Palewick goes "
                             "online only to check for updates."),
                     section("Research",
                             "These studies tested grayscale on phones. Palewick brings the same "
                             "idea to your Mac. It isn't a medical treatment."),
                     vstack(HorizontalAlignment::leading, 6, std::move(sourceRows)),
                 })
                 .fixedSize(false, true)
                 .padding(24))
      .scrollIndicatorsVisible()
      .frame(width, height);
}

}  // namespace palewick
