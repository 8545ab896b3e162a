#include "PalewickOverlay/GrayOverlay.h"

#include <vector>

namespace palewick {

GrayOverlay::GrayOverlay(ObjectRuntime& runtime, DynamicLoader& loader, WindowMaker& windows,
                         UuidSource newID)
    : runtime_(runtime), loader_(loader), windows_(windows), newID_(std::move(newID)) {}

const ObjectRuntime::Class& GrayOverlay::backdropClass() {
  std::call_once(classOnce_, [this] {
    ObjectRuntime::Class found = runtime_.classFromString("CABackdropLayer");
    if (found != nullptr && runtime_.isSubclass(found, "CALayer")) backdropClass_ = found;
  });
  return backdropClass_;
}

bool GrayOverlay::hasSaturateFilter() {
  std::call_once(filterOnce_, [this] { hasSaturateFilter_ = saturateZero() != nullptr; });
  return hasSaturateFilter_;
}

bool GrayOverlay::isAvailable() { return backdropClass() != nullptr && hasSaturateFilter(); }

std::shared_ptr<PlatformObject> GrayOverlay::saturateZero() {
  constexpr std::string_view selector = "filterWithType:";
  void* library = loader_.open(ObjectRuntime::libraryPath, DynamicLoader::lazyBinding);
  void* msgSend =
      library == nullptr ? nullptr : loader_.symbol(library, ObjectRuntime::messageSendName);
  if (msgSend == nullptr) return nullptr;
  const ObjectRuntime::Class filterClass = runtime_.classFromString("CAFilter");
  if (filterClass == nullptr) return nullptr;
  if (!runtime_.hasClassMethod(filterClass, selector)) return nullptr;
  std::shared_ptr<PlatformObject> filter =
      runtime_.send(msgSend, filterClass, selector, "colorSaturate");
  if (filter == nullptr) return nullptr;
  filter->setValue(0.0, "inputAmount");
  return filter;
}

std::shared_ptr<OwnWindow> GrayOverlay::make(const Rect& frame) {
  std::shared_ptr<OwnWindow> window = windows_.makeWindow(frame, 0, bufferedBacking, false);
  window->setReleasedWhenClosed(false);
  window->setOpaque(false);
  window->setBackgroundColor(1.0, backgroundAlpha);
  window->setHasShadow(false);
  window->setIgnoresMouseEvents(true);
  window->setAnimationBehavior(noAnimation);
  window->setCollectionBehavior(collectionBehavior);

  std::shared_ptr<View> view = windows_.makeView(Rect(0, 0, frame.size.width, frame.size.height));
  view->setWantsLayer(true);
  view->setLayerUsesCoreImageFilters(false);

  if (isAvailable()) {
    if (std::shared_ptr<Layer> backdrop = runtime_.makeLayer(backdropClass())) {
      backdrop->setFrame(view->bounds());
      backdrop->setAutoresizingMask(widthAndHeightSizable);
      backdrop->setValue(true, "windowServerAware");
      backdrop->setValue("palewick-project-" + newID_().text(), "groupName");
      backdrop->setValue(1.0, "scale");
      if (std::shared_ptr<PlatformObject> filter = saturateZero()) {
        backdrop->setFilters(std::vector<std::shared_ptr<PlatformObject>>{std::move(filter)});
      } else {
        backdrop->setFilters(std::nullopt);
      }
      if (const std::shared_ptr<Layer> host = view->layer()) host->addSublayer(backdrop);
    }
  }

  window->setContentView(std::move(view));
  rearm(*window);
  return window;
}

void GrayOverlay::rearm(OwnWindow& window) {
  if (!isAvailable()) return;
  window.setValue(false, "shouldAutoFlattenLayerTree");
  window.setValue(false, "canHostLayersInWindowServer");
  window.setValue(true, "canHostLayersInWindowServer");
}

}  // namespace palewick
