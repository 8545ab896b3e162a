#pragma once

// The simulated desktop's object runtime and the layer framework's private classes: the
// backdrop layer class, the filter class and its factory method, the runtime library with its
// message-send function, each present or missing on its own, and a filter factory that stops
// making filters from a chosen call on. Layers and filters remember every value set on them, in
// order, so tests and the compositor can read them back. Main thread.
//
// Simulator's choices: the filter factory's calls are counted across all clients; a backdrop
// class that is "not a layer" still exists and makes instances.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ObjectRuntime.h"
#include "Platform/Sim/DesktopComponent.h"

namespace palewick {

// "name value" for each write, in order; numbers in the shortest form ("1", "0.001", "0x12" for
// masks), truth values as "true"/"false".
using WriteLog = std::vector<std::string>;
std::string boxedText(const Boxed& value);

class SimFilter final : public PlatformObject {
 public:
  explicit SimFilter(std::string type) : type_(std::move(type)) {}
  void setValue(const Boxed& value, std::string_view key) override;
  const std::string& type() const { return type_; }
  const Boxed* value(std::string_view key) const;
  const WriteLog& writes() const { return writes_; }

 private:
  std::string type_;
  std::map<std::string, Boxed, std::less<>> values_;
  WriteLog writes_;
};

class SimLayer final : public Layer {
 public:
  explicit SimLayer(std::string className) : className_(std::move(className)) {}

  void setValue(const Boxed& value, std::string_view key) override;
  void setFrame(const Rect& frame) override;
  Rect frame() const override { return frame_; }
  void setAutoresizingMask(std::uint64_t mask) override;
  void setFilters(std::optional<std::vector<std::shared_ptr<PlatformObject>>> filters) override;
  void addSublayer(std::shared_ptr<Layer> layer) override;
  std::vector<std::shared_ptr<Layer>> sublayers() const override { return sublayers_; }

  // The superlayer's size changed by (dw, dh): follow it as the autoresizing mask says.
  void superlayerResized(double dw, double dh);

  const std::string& className() const { return className_; }
  std::uint64_t autoresizingMask() const { return mask_; }
  const Boxed* value(std::string_view key) const;
  const std::optional<std::vector<std::shared_ptr<PlatformObject>>>& filters() const {
    return filters_;
  }
  const WriteLog& writes() const { return writes_; }
  // A backdrop that shows what the window server draws behind it, through a saturation filter
  // at amount 0: a layer that grays what lies beneath its window.
  bool desaturates() const;

 private:
  std::string className_;
  Rect frame_;
  std::uint64_t mask_ = 0;
  std::map<std::string, Boxed, std::less<>> values_;
  std::optional<std::vector<std::shared_ptr<PlatformObject>>> filters_;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  WriteLog writes_;
};

class SimLayerRuntime final : public ObjectRuntime, public DesktopComponent {
 public:
  enum class Backdrop { present, missing, notLayer };

  // ObjectRuntime
  Class classFromString(std::string_view name) override;
  bool isSubclass(const Class& of, std::string_view ofClassNamed) override;
  bool hasClassMethod(const Class& of, std::string_view selector) override;
  std::shared_ptr<Layer> makeLayer(const Class& layerClass) override;
  std::shared_ptr<PlatformObject> send(void* msgSend, const Class& receiver,
                                       std::string_view selector,
                                       std::string_view argument) override;

  // Knobs, all off (everything present) at first.
  void setBackdrop(Backdrop backdrop) { backdrop_ = backdrop; }
  void setFilterClassMissing(bool missing) { filterClassMissing_ = missing; }
  void setFilterMethodMissing(bool missing) { filterMethodMissing_ = missing; }
  void setLibraryMissing(bool missing) { libraryMissing_ = missing; }
  void setMessageSendMissing(bool missing) { messageSendMissing_ = missing; }
  void setNoBackdropInstance(bool none) { noBackdropInstance_ = none; }
  // The filter factory gives nothing from its n-th call on (counting from 1); 0: never.
  void setFilterFailsFrom(std::uint64_t call) { filterFailsFrom_ = call; }

  // For the dynamic loader.
  bool isLibraryPresent() const { return !libraryMissing_; }
  void* symbol(std::string_view name) const;

  std::uint64_t filterCalls() const { return filterCalls_; }

 private:
  Backdrop backdrop_ = Backdrop::present;
  bool filterClassMissing_ = false;
  bool filterMethodMissing_ = false;
  bool libraryMissing_ = false;
  bool messageSendMissing_ = false;
  bool noBackdropInstance_ = false;
  std::uint64_t filterFailsFrom_ = 0;
  std::uint64_t filterCalls_ = 0;
};

}  // namespace palewick
