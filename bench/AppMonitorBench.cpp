// The app monitor's question of every reading, which running apps a rule covers, on a desktop of
// forty running apps of which ten are web apps: with the web-app answers cached, as in every
// reading after the first, against a fresh monitor that reads each web app's bundle.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "PalewickApp/AppMonitor.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

struct BusyDesktop {
  BusyDesktop() {
    for (int index = 0; index < 30; ++index) {
      SimDesktop::Launch launch;
      launch.bundleIdentifier = "com.example.App" + std::to_string(index);
      launch.background = true;
      desktop.launch(launch);
      if (index % 3 == 0) rules.addApp(*launch.bundleIdentifier, "App");
    }
    for (int index = 0; index < 10; ++index) {
      const std::string id = "com.google.Chrome.app.shim" + std::to_string(index);
      const std::string host = "site" + std::to_string(index) + ".example.org";
      AppBundle bundle =
          AppBundle::webApp(id, "Shim", "/Applications/Shim" + std::to_string(index) + ".app",
                            "https://" + host + "/", AppBundle::Via::manifest);
      bundle.format = AppBundle::InfoFormat::binary;
      installBundle(desktop, bundle);
      SimDesktop::Launch launch;
      launch.bundleIdentifier = id;
      launch.background = true;
      desktop.launch(launch);
    }
    rules.addSite("example.org");
  }
  SimDesktop desktop;
  SimClient& client = desktop.addClient();
  RuleSet rules = RuleSet::fresh();
};

void BM_RunningWithCachedWebApps(benchmark::State& state) {
  BusyDesktop busy;
  AppMonitor monitor(busy.client.services());
  monitor.setRules(busy.rules);
  monitor.running();
  for (auto _ : state) benchmark::DoNotOptimize(monitor.running());
}
BENCHMARK(BM_RunningWithCachedWebApps);

void BM_RunningReadingEveryWebApp(benchmark::State& state) {
  BusyDesktop busy;
  for (auto _ : state) {
    AppMonitor monitor(busy.client.services());
    monitor.setRules(busy.rules);
    benchmark::DoNotOptimize(monitor.running());
  }
}
BENCHMARK(BM_RunningReadingEveryWebApp);

}  // namespace
}  // namespace palewick
