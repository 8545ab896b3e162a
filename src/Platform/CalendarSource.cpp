#include "Platform/CalendarSource.h"

namespace palewick {

Calendar SystemCalendarSource::current() const { return Calendar::current(environment_); }

}  // namespace palewick
