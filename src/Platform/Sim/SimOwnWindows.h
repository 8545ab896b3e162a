#pragma once

// The application's own windows on the simulated desktop. Each is a window of the simulated
// window server from the moment it is made (owned by its client's process, layer 0, ordered out
// until shown), with every property the program sets and a log of those writes in order; its
// views and layers are the runtime's (SimLayer). The registry finds them by window number for
// the compositor and the hit test, and tracks whether each is armed: it hosts its layers in the
// window server ("canHostLayersInWindowServer" set true) since the last Space change. Main
// thread.
//
// Simulator's choices: a Space change disarms every own window until it is armed again (a knob,
// on at first); a window that joins all Spaces (collection behavior bit 0x1) is on every Space,
// others on the Space active when made; frames are flipped to window-server coordinates with
// the primary screen's height at the moment they are set.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/OwnWindows.h"
#include "Platform/Sim/DesktopComponent.h"
#include "Platform/Sim/SimLayerRuntime.h"
#include "Platform/Sim/SimWindowServer.h"

namespace palewick {

struct SimOwnWindowsState;

class SimView final : public View {
 public:
  explicit SimView(const Rect& frame) : frame_(frame) {}
  void setWantsLayer(bool on) override;
  void setLayerUsesCoreImageFilters(bool on) override;
  Rect bounds() const override { return Rect(0, 0, frame_.size.width, frame_.size.height); }
  std::shared_ptr<Layer> layer() const override { return layer_; }

  // Its window's content size changed: the view and its layer follow.
  void resize(Size size);
  const WriteLog& writes() const { return writes_; }
  std::shared_ptr<SimLayer> simLayer() const { return layer_; }

 private:
  Rect frame_;
  std::shared_ptr<SimLayer> layer_;
  WriteLog writes_;
};

class SimOwnWindow final : public OwnWindow {
 public:
  using WindowNumber = SimWindowServer::WindowNumber;

  struct Creation {
    Rect contentRect;
    std::uint64_t styleMask;
    std::int64_t backing;
    bool defer;
  };

  SimOwnWindow(std::weak_ptr<SimOwnWindowsState> world, std::int32_t pid, const Creation& creation);
  ~SimOwnWindow() override;  // closes the window

  // OwnWindow
  void setValue(const Boxed& value, std::string_view key) override;
  std::int64_t windowNumber() const override { return number_; }
  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame, bool display) override;
  void orderWindow(WindowOrderingMode mode, std::int64_t relativeTo) override;
  void orderOut() override;
  void setReleasedWhenClosed(bool on) override;
  void setOpaque(bool on) override;
  void setBackgroundColor(double white, double alpha) override;
  void setHasShadow(bool on) override;
  void setIgnoresMouseEvents(bool on) override;
  void setAnimationBehavior(std::int64_t behavior) override;
  void setCollectionBehavior(std::uint64_t behavior) override;
  void setContentView(std::shared_ptr<View> view) override;
  std::shared_ptr<View> contentView() const override { return contentView_; }

  // Reading back.
  const Creation& creation() const { return creation_; }
  const WriteLog& writes() const { return writes_; }
  const Boxed* value(std::string_view key) const;
  bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
  bool hasShadow() const { return hasShadow_; }
  std::uint64_t collectionBehavior() const { return collectionBehavior_; }
  bool isArmed() const { return armed_; }
  void disarm() { armed_ = false; }
  // The window server closed it (its process quit): nothing is left to close.
  void detach() { closed_ = true; }
  // On screen, armed, with a backdrop that desaturates: it grays what lies beneath it.
  bool desaturates() const;

 private:
  // Null once the registry is gone.
  SimWindowServer* server() const;

  std::weak_ptr<SimOwnWindowsState> world_;
  WindowNumber number_ = 0;
  Creation creation_;
  Rect frame_;
  bool ignoresMouseEvents_ = false;
  bool hasShadow_ = true;
  std::uint64_t collectionBehavior_ = 0;
  bool armed_ = false;
  bool closed_ = false;
  std::map<std::string, Boxed, std::less<>> values_;
  std::shared_ptr<View> contentView_;
  WriteLog writes_;
};

// What the registry and its windows share; the windows hold it weakly and stop touching the
// world once the registry is gone.
struct SimOwnWindowsState {
  SimWindowServer& server;
  std::map<SimWindowServer::WindowNumber, SimOwnWindow*> windows;
};

class SimOwnWindows final : public DesktopComponent {
 public:
  // Listens to the server's changes; the server outlives the registry.
  explicit SimOwnWindows(SimWindowServer& server);

  // A client's maker: its windows belong to `pid`.
  std::unique_ptr<WindowMaker> makerFor(std::int32_t pid);

  SimOwnWindow* find(SimWindowServer::WindowNumber number) const;
  std::vector<SimOwnWindow*> all() const;

  void setSpaceChangeDisarms(bool on) { spaceChangeDisarms_ = on; }

 private:
  void windowChanged(const SimWindowServer::Change& change);

  std::shared_ptr<SimOwnWindowsState> state_;
  bool spaceChangeDisarms_ = true;
  ObserverToken listening_;
};

}  // namespace palewick
