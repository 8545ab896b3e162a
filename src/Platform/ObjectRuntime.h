#pragma once

// The object runtime, for classes of the platform's frameworks that the program only knows by
// name: looking a class up, asking whether it descends from another or answers a class method,
// making a layer instance, and sending one message through the runtime's message-send function
// (found with the dynamic loader). Main thread.

#include <memory>
#include <string>
#include <string_view>

#include "Platform/OwnWindows.h"

namespace palewick {

// A class as the runtime knows it.
struct ClassObject {
  std::string name;
};

class ObjectRuntime {
 public:
  using Class = std::shared_ptr<const ClassObject>;

  // Where the runtime's library is, and the name of its message-send function.
  static constexpr const char* libraryPath = "/usr/lib/libobjc.A.dylib";
  static constexpr const char* messageSendName = "objc_msgSend";

  virtual ~ObjectRuntime() = default;
  // `NSClassFromString`: null when no class has that name.
  virtual Class classFromString(std::string_view name) = 0;
  // True when `of` is the class named `ofClassNamed` or descends from it.
  virtual bool isSubclass(const Class& of, std::string_view ofClassNamed) = 0;
  // `class_getClassMethod` found a method for `selector`.
  virtual bool hasClassMethod(const Class& of, std::string_view selector) = 0;
  // `[[layerClass alloc] init]`: null when no instance can be made.
  virtual std::shared_ptr<Layer> makeLayer(const Class& layerClass) = 0;
  // Calls `msgSend` (the runtime's message-send function) with the class, the selector and one
  // text argument; null when it returns no object.
  virtual std::shared_ptr<PlatformObject> send(void* msgSend, const Class& receiver,
                                               std::string_view selector,
                                               std::string_view argument) = 0;
};

}  // namespace palewick
