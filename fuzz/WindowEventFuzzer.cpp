// Arbitrary window-server events fed to the window-event callback: any event number, data
// that is missing or of any length and content, a stated length that may disagree with the
// bytes given (never more than there are), handlers present or gone. No call may crash; a
// handler sees exactly the events with at least four bytes, with the number those bytes hold.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "PalewickOverlay/WindowEvents.h"

namespace palewick {
namespace {

class Recorder final : public WindowEventHandler {
 public:
  void handle(std::uint32_t event, std::int64_t window) override {
    last = {event, window};
    ++calls;
  }
  std::pair<std::uint32_t, std::int64_t> last{};
  int calls = 0;
};

}  // namespace
}  // namespace palewick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace palewick;
  FuzzedDataProvider input(bytes, size);
  auto recorder = std::make_shared<Recorder>();
  WindowEvents::setHandler(recorder);
  while (input.remaining_bytes() > 0) {
    const auto event = input.ConsumeIntegral<std::uint32_t>();
    const int shape = input.ConsumeIntegralInRange(0, 3);
    if (shape == 3) {
      // The handler goes away: later events are ignored.
      recorder.reset();
      recorder = std::make_shared<Recorder>();
      if (input.ConsumeBool()) WindowEvents::setHandler(recorder);
      continue;
    }
    std::vector<std::uint8_t> data =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 16));
    // A length as stated by the caller: the size, less, negative, or zero.
    std::int64_t length = static_cast<std::int64_t>(data.size());
    if (shape == 1) length = input.ConsumeIntegralInRange<std::int64_t>(-5, length);
    void* pointer = shape == 2 || data.empty() ? nullptr : data.data();
    const int before = recorder->calls;
    const bool listening = WindowEvents::handler() == recorder;
    WindowEvents::callback(event, pointer, length, nullptr);
    const bool expected = listening && pointer != nullptr && length >= 4;
    if (recorder->calls != before + (expected ? 1 : 0)) std::abort();
    if (expected) {
      std::uint32_t number = 0;
      std::memcpy(&number, data.data(), sizeof number);
      if (recorder->last.first != event || recorder->last.second != std::int64_t{number}) {
        std::abort();
      }
    }
  }
  return 0;
}
