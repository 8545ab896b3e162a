#include "Platform/Sim/SimClient.h"

#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimLayerRuntime.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimSkyLight.h"

namespace palewick {

// The client's standard error: each line goes to the transcript, tagged with the client.
class SimClient::ClientLog final : public Log {
 public:
  ClientLog(SimDesktop& desktop, ClientId client) : desktop_(desktop), client_(client) {}
  void line(std::string_view text) override {
    desktop_.transcript().diagnostic(client_, desktop_.clocks().now(), desktop_.clocks().uptime(),
                                     std::string(text));
  }

 private:
  SimDesktop& desktop_;
  ClientId client_;
};

SimClient::SimClient(SimDesktop& desktop, ClientId id, std::shared_ptr<SimProcess> process,
                     std::map<std::string, std::string, std::less<>> variables,
                     const Options& options)
    : id_(id),
      process_(std::move(process)),
      environment_(desktop.clocks(), process_->processIdentifier(), std::move(variables)),
      shell_(
          desktop.shell(),
          {process_->bundleIdentifier(), options.name, options.bundleURL, options.updaterRefusal},
          process_->processIdentifier()),
      log_(std::make_unique<ClientLog>(desktop, id)),
      runLoop_(desktop.runLoop().loopFor(id)),
      workspaceNotifications_(desktop.workspaceNotifications().centerFor(id)),
      distributedNotifications_(desktop.distributedNotifications().centerFor(id)),
      accessibility_(desktop.find<SimAccessibility>()->accessibilityFor(id)),
      appleEvents_(SimBrowsers::eventsFor(desktop, id)),
      dynamicLoader_(std::make_unique<SimDynamicLoader>(desktop.find<SimSkyLight>(),
                                                        desktop.find<SimLayerRuntime>())),
      windowMaker_(desktop.find<SimOwnWindows>()->makerFor(process_->processIdentifier())) {
  services_ = std::make_unique<PlatformServices>(PlatformServices{
      .clock = desktop.clocks(),
      .environment = options.environment ? *options.environment : environment_,
      .files = options.files ? *options.files : desktop.files(),
      .log = *log_,
      .runLoop = *runLoop_,
      .calendar = desktop.clocks(),
      .workspace = desktop.workspace(),
      .workspaceNotifications = *workspaceNotifications_,
      .distributedNotifications = *distributedNotifications_,
      .windowServer = desktop.windowServer(),
      .defaults = shell_.defaults(),
      .mainBundle = shell_.mainBundle(),
      .loginItems = shell_.loginItems(),
      .updater = shell_.updater(),
      .fileLocks = options.fileLocks ? *options.fileLocks : shell_.fileLocks(),
      .appleEvents = *appleEvents_,
      .dynamicLoader = *dynamicLoader_,
      .objectRuntime = *desktop.find<SimLayerRuntime>(),
      .windowMaker = *windowMaker_,
      .accessibility = *accessibility_,
  });
}

SimClient::~SimClient() = default;

}  // namespace palewick
