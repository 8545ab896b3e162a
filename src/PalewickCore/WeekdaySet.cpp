#include "PalewickCore/WeekdaySet.h"

namespace palewick {

WeekdaySet weekdayAll() { return {weekdayAllCases.begin(), weekdayAllCases.end()}; }

}  // namespace palewick
