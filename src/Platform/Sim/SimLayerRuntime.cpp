#include "Platform/Sim/SimLayerRuntime.h"

#include <cstdio>

#include "Platform/FunctionAddress.h"

namespace palewick {

namespace {

constexpr std::string_view backdropClassName = "CABackdropLayer";
constexpr std::string_view layerClassName = "CALayer";
constexpr std::string_view filterClassName = "CAFilter";
constexpr std::string_view filterFactory = "filterWithType:";
constexpr std::uint64_t widthSizable = 0x2;
constexpr std::uint64_t heightSizable = 0x10;

// Stands at the runtime's message-send address; `send` is what the program's calls through it
// reach.
extern "C" void simObjcMsgSend() {}

std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string rectText(const Rect& rect) {
  return number(rect.origin.x) + " " + number(rect.origin.y) + " " + number(rect.size.width) + " " +
         number(rect.size.height);
}

std::string hexText(std::uint64_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace

std::string boxedText(const Boxed& value) {
  if (const bool* truth = std::get_if<bool>(&value)) return *truth ? "true" : "false";
  if (const double* floating = std::get_if<double>(&value)) return number(*floating);
  return std::get<std::string>(value);
}

void SimFilter::setValue(const Boxed& value, std::string_view key) {
  values_.insert_or_assign(std::string(key), value);
  writes_.push_back(std::string(key) + " " + boxedText(value));
}

const Boxed* SimFilter::value(std::string_view key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

void SimLayer::setValue(const Boxed& value, std::string_view key) {
  values_.insert_or_assign(std::string(key), value);
  writes_.push_back(std::string(key) + " " + boxedText(value));
}

const Boxed* SimLayer::value(std::string_view key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

void SimLayer::setFrame(const Rect& frame) {
  frame_ = frame;
  writes_.push_back("frame " + rectText(frame));
}

void SimLayer::setAutoresizingMask(std::uint64_t mask) {
  mask_ = mask;
  writes_.push_back("autoresizingMask " + hexText(mask));
}

void SimLayer::setFilters(std::optional<std::vector<std::shared_ptr<PlatformObject>>> filters) {
  std::string text = "filters ";
  if (!filters) {
    text += "nil";
  } else {
    text += "[";
    for (std::size_t i = 0; i < filters->size(); ++i) {
      const auto* filter = dynamic_cast<const SimFilter*>((*filters)[i].get());
      text += (i > 0 ? " " : "") + (filter != nullptr ? filter->type() : std::string("?"));
    }
    text += "]";
  }
  filters_ = std::move(filters);
  writes_.push_back(std::move(text));
}

void SimLayer::addSublayer(std::shared_ptr<Layer> layer) {
  const auto* sim = dynamic_cast<const SimLayer*>(layer.get());
  writes_.push_back("addSublayer " + (sim != nullptr ? sim->className() : std::string("?")));
  sublayers_.push_back(std::move(layer));
}

void SimLayer::superlayerResized(double dw, double dh) {
  if ((mask_ & widthSizable) != 0) frame_.size.width += dw;
  if ((mask_ & heightSizable) != 0) frame_.size.height += dh;
  for (const auto& sublayer : sublayers_) {
    if (auto* sim = dynamic_cast<SimLayer*>(sublayer.get())) {
      sim->superlayerResized((mask_ & widthSizable) != 0 ? dw : 0,
                             (mask_ & heightSizable) != 0 ? dh : 0);
    }
  }
}

bool SimLayer::desaturates() const {
  if (className_ != backdropClassName) return false;
  const Boxed* aware = value("windowServerAware");
  if (aware == nullptr || *aware != Boxed{true}) return false;
  if (!filters_) return false;
  for (const auto& filter : *filters_) {
    const auto* sim = dynamic_cast<const SimFilter*>(filter.get());
    if (sim == nullptr || sim->type() != "colorSaturate") continue;
    const Boxed* amount = sim->value("inputAmount");
    if (amount != nullptr && *amount == Boxed{0.0}) return true;
  }
  return false;
}

ObjectRuntime::Class SimLayerRuntime::classFromString(std::string_view name) {
  const bool present = (name == backdropClassName && backdrop_ != Backdrop::missing) ||
                       name == layerClassName || (name == filterClassName && !filterClassMissing_);
  if (!present) return nullptr;
  return std::make_shared<const ClassObject>(ClassObject{std::string(name)});
}

bool SimLayerRuntime::isSubclass(const Class& of, std::string_view ofClassNamed) {
  if (of == nullptr) return false;
  if (of->name == ofClassNamed) return true;
  return of->name == backdropClassName && ofClassNamed == layerClassName &&
         backdrop_ == Backdrop::present;
}

bool SimLayerRuntime::hasClassMethod(const Class& of, std::string_view selector) {
  return of != nullptr && of->name == filterClassName && selector == filterFactory &&
         !filterMethodMissing_;
}

std::shared_ptr<Layer> SimLayerRuntime::makeLayer(const Class& layerClass) {
  if (layerClass == nullptr) return nullptr;
  if (layerClass->name == backdropClassName && noBackdropInstance_) return nullptr;
  if (layerClass->name != backdropClassName && layerClass->name != layerClassName) return nullptr;
  return std::make_shared<SimLayer>(layerClass->name);
}

std::shared_ptr<PlatformObject> SimLayerRuntime::send(void* msgSend, const Class& receiver,
                                                      std::string_view selector,
                                                      std::string_view argument) {
  if (msgSend != functionAddress(&simObjcMsgSend) || receiver == nullptr) return nullptr;
  if (receiver->name != filterClassName || selector != filterFactory || filterMethodMissing_) {
    return nullptr;
  }
  ++filterCalls_;
  if (filterFailsFrom_ != 0 && filterCalls_ >= filterFailsFrom_) return nullptr;
  return std::make_shared<SimFilter>(std::string(argument));
}

void* SimLayerRuntime::symbol(std::string_view name) const {
  if (libraryMissing_ || messageSendMissing_ || name != messageSendName) return nullptr;
  return functionAddress(&simObjcMsgSend);
}

}  // namespace palewick
