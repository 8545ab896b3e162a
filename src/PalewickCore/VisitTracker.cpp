#include "PalewickCore/VisitTracker.h"

namespace palewick {

VisitTracker::VisitTracker() = default;

VisitTracker::Appearances VisitTracker::update(const RuleSet&, const std::vector<BrowserWindow>&,
                                               Date, const Calendar&, const Requests&,
                                               std::optional<Date>) {
  return {};
}

SiteStatus VisitTracker::status(const SiteRule&, const RuleSet&, Date, const Calendar&) const {
  return {};
}

void VisitTracker::browserQuit() {}

TrackerSnapshot VisitTracker::snapshot(Date, std::optional<Date>) const { return {}; }

void VisitTracker::restore(const TrackerSnapshot&, Date, bool) {}

}  // namespace palewick
