#include "Platform/CopySlot.h"

#include <utility>

namespace palewick {

namespace {
std::function<std::int64_t()>& source() {
  static std::function<std::int64_t()> current;
  return current;
}
}  // namespace

std::int64_t currentCopy() { return source() ? source()() : 0; }

std::function<std::int64_t()> setCurrentCopySource(std::function<std::int64_t()> replacement) {
  return std::exchange(source(), std::move(replacement));
}

}  // namespace palewick
