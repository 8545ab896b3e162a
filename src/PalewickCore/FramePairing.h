#pragma once

// Which window-server window each window a browser reports is. The browser's script gives
// frames but not window numbers; the probe pairs every reported frame with one of the browser
// process's window-server windows, keeping last reading's pairings while they remain possible.
// A pure function; the browser probe calls it on the main thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Platform/Rect.h"

namespace palewick {

class FramePairing {
 public:
  // One entry per reported frame, in order: the index into `among` of its window, or absent.
  // `previous[i]` is the index frame i was paired with last time (absent, or any number: ones
  // out of range are ignored). A previous pairing stands without comparing frames, even when
  // the window has moved since; the other frames take, greedily in their order, the
  // lowest-indexed free window whose minimum x, minimum y, width and height each differ from
  // theirs by at most one point. No index is given twice.
  static std::vector<std::optional<std::int64_t>> pair(
      std::span<const Rect> reported, std::span<const Rect> among,
      std::span<const std::optional<std::int64_t>> previous);
};

}  // namespace palewick
