#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

using Kind = SimWindowServer::Change::Kind;
using Number = SimWindowServer::WindowNumber;

std::string kindName(Kind kind) {
  switch (kind) {
    case Kind::opened:
      return "opened";
    case Kind::moved:
      return "moved";
    case Kind::resized:
      return "resized";
    case Kind::reordered:
      return "reordered";
    case Kind::minimized:
      return "minimized";
    case Kind::restored:
      return "restored";
    case Kind::orderedOut:
      return "orderedOut";
    case Kind::orderedIn:
      return "orderedIn";
    case Kind::closed:
      return "closed";
    case Kind::sentToSpace:
      return "sentToSpace";
    case Kind::ownerHidden:
      return "ownerHidden";
    case Kind::ownerShown:
      return "ownerShown";
    case Kind::spaceSwitched:
      return "spaceSwitched";
    case Kind::screensChanged:
      return "screensChanged";
    case Kind::tabChanged:
      return "tabChanged";
    case Kind::titleChanged:
      return "titleChanged";
  }
  return "?";
}

// One timeline of what happens: each window change as the window server reports it, with the
// state of its app's process at that moment, and each workspace notification as a client gets
// it, with what the client's window server shows then.
struct Timeline {
  explicit Timeline(SimDesktop& world) : desktop(world), client(world.addClient()) {
    token = desktop.windowServer().listen([this](const SimWindowServer::Change& change) {
      std::string line = kindName(change.kind);
      const auto* window = desktop.windowServer().window(change.window);
      if (window != nullptr) line += " " + window->name;
      const std::int32_t pid = change.pid != 0 ? change.pid : window ? window->ownerPID : 0;
      if (const auto process = desktop.workspace().process(pid)) {
        line += process->isTerminated() ? " (terminated)" : "";
        line += process->isHidden() ? " (hidden)" : "";
      }
      if (change.kind == Kind::spaceSwitched) line += " " + std::to_string(change.space);
      if (change.withoutEvent) line += " without event";
      seen.push_back(line);
    });
    auto& services = client.services();
    const auto record = [this, &services](const Notification& notification) {
      std::string line = notification.name;
      for (const std::string_view affix : {"NSWorkspace", "Notification"}) {
        if (const auto at = line.find(affix); at != std::string::npos) line.erase(at, affix.size());
      }
      if (notification.application) {
        line += " " + notification.application->localizedName().value_or("?");
      }
      line += " on screen:" + onScreen(services.windowServer);
      seen.push_back(line);
    };
    for (const auto name :
         {NotificationName::didTerminateApplication, NotificationName::didActivateApplication,
          NotificationName::didHideApplication, NotificationName::didUnhideApplication,
          NotificationName::activeSpaceDidChange}) {
      tokens.push_back(services.workspaceNotifications.addObserver(name, record));
    }
  }

  // The on-screen windows' numbers as the client reads them, front-most first, by name.
  std::string onScreen(const WindowServer& server) const {
    std::string names;
    const auto list = server.copyWindowInfo(WindowServer::optionOnScreenOnly, 0);
    if (!list) return names;
    for (const auto& entry : *list) {
      const auto& description = std::get<plist::Dictionary>(entry.content);
      const auto number =
          std::get<std::int64_t>(description.find(WindowInfoKey::number)->second.content);
      const auto it = names_.find(static_cast<Number>(number));
      names += " " + (it == names_.end() ? std::to_string(number) : it->second);
    }
    return names.empty() ? " none" : names;
  }

  Number open(std::int32_t pid, std::string name, SimWindowServer::SpaceID space = 1) {
    const Number number =
        desktop.windowServer().open({.ownerPID = pid, .space = space, .name = name});
    names_[number] = std::move(name);
    return number;
  }

  SimDesktop& desktop;
  SimClient& client;
  ObserverToken token;
  std::vector<ObserverToken> tokens;
  std::vector<std::string> seen;
  std::map<Number, std::string> names_;
};

struct World {
  World() {
    desktop.start(Date(10'000), 7200, "Europe/Berlin");
    desktop.install("com.google.Chrome", "Google Chrome");
    desktop.install("com.apple.Safari", "Safari");
  }
  std::int32_t launch(const char* id) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = id;
    return desktop.launch(launch)->processIdentifier();
  }
  SimDesktop desktop;
};

TEST(SimDesktopWindowsTest, WindowActionsChangeTheWindowsBeforeTheirNotificationIsPosted) {
  struct Case {
    const char* name;
    std::function<void(SimDesktop&, std::int32_t chrome, std::int32_t safari)> act;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"hide, then unhide",
       [](SimDesktop& d, std::int32_t chrome, std::int32_t) {
         d.hide(chrome);
         d.settle();
         d.unhide(chrome);
       },
       {"ownerHidden", "DidHideApplication Google Chrome on screen: s1", "ownerShown (hidden)",
        "DidUnhideApplication Google Chrome on screen: s1 c1 c2"}},
      {"hiding the frontmost app passes activation on, raising the next app's windows",
       [](SimDesktop& d, std::int32_t, std::int32_t safari) { d.hide(safari); },
       {"ownerHidden", "reordered c1", "reordered c2", "DidHideApplication Safari on screen: c1 c2",
        "DidActivateApplication Google Chrome on screen: c1 c2"}},
      {"quit closes the windows front-most first while the app is live",
       [](SimDesktop& d, std::int32_t chrome, std::int32_t) { d.quit(chrome); },
       {"closed", "closed", "closed", "DidTerminateApplication Google Chrome on screen: s1"}},
      {"a crashed app's windows leave the lists without close events before DidTerminate",
       [](SimDesktop& d, std::int32_t chrome, std::int32_t) {
         d.quit(chrome, SimDesktop::defaultListingLag, SimDesktop::QuitWindows::vanish);
       },
       {"closed without event", "closed without event", "closed without event",
        "DidTerminateApplication Google Chrome on screen: s1"}},
      {"lingering windows stay past DidTerminate and leave without close events once unlisted",
       [](SimDesktop& d, std::int32_t chrome, std::int32_t) {
         d.quit(chrome, 2, SimDesktop::QuitWindows::linger);
         d.settle();
         d.advance(1.9);
         d.advance(0.1);
       },
       {"DidTerminateApplication Google Chrome on screen: s1 c1 c2",
        "closed (terminated) without event", "closed (terminated) without event",
        "closed (terminated) without event"}},
      {"quitting the frontmost app activates the next one after its windows closed",
       [](SimDesktop& d, std::int32_t, std::int32_t safari) { d.quit(safari); },
       {"closed", "DidTerminateApplication Safari on screen: c1 c2",
        "DidActivateApplication Google Chrome on screen: c1 c2"}},
      {"activation raises the app's windows, front-most first, before DidActivate",
       [](SimDesktop& d, std::int32_t chrome, std::int32_t) { d.activate(chrome); },
       {"reordered c1", "reordered c2",
        "DidActivateApplication Google Chrome on screen: c1 c2 s1"}},
      {"a Space switch changes the on-screen sets first; the same Space posts nothing",
       [](SimDesktop& d, std::int32_t, std::int32_t) {
         d.switchSpace(2);
         d.settle();
         d.switchSpace(2);
         d.settle();
         d.switchSpace(1);
       },
       {"spaceSwitched 2", "ActiveSpaceDidChange on screen: c3", "spaceSwitched 1",
        "ActiveSpaceDidChange on screen: s1 c1 c2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    SimDesktop& desktop = world.desktop;
    const std::int32_t chrome = world.launch("com.google.Chrome");
    const std::int32_t safari = world.launch("com.apple.Safari");
    Timeline timeline(desktop);
    timeline.open(chrome, "c2");
    timeline.open(chrome, "c1");
    timeline.open(safari, "s1");
    timeline.open(chrome, "c3", 2);
    desktop.settle();
    timeline.seen.clear();
    c.act(desktop, chrome, safari);
    desktop.settle();
    // A closed window is gone when it is reported: its line has no name.
    EXPECT_EQ(timeline.seen, c.expected);
  }
}

TEST(SimDesktopWindowsTest, ActivationRaisesWithinEachLayerAndLeavesOtherWindowsInOrder) {
  World world;
  auto& server = world.desktop.windowServer();
  const std::int32_t chrome = world.launch("com.google.Chrome");
  const std::int32_t safari = world.launch("com.apple.Safari");
  const Number c2 = server.open({.ownerPID = chrome});
  const Number s2 = server.open({.ownerPID = safari});
  const Number c1 = server.open({.ownerPID = chrome});
  const Number s1 = server.open({.ownerPID = safari});
  const Number panel = server.open({.ownerPID = safari, .layer = SimWindowServer::floatingLayer});
  const Number chromePanel =
      server.open({.ownerPID = chrome, .layer = SimWindowServer::floatingLayer});
  server.lower(chromePanel);
  world.desktop.activate(chrome);
  std::vector<Number> order;
  for (const auto& window : server.windows()) order.push_back(window.number);
  EXPECT_EQ(order, (std::vector<Number>{chromePanel, panel, c1, c2, s1, s2}));
  // Activating the frontmost app again moves nothing.
  std::vector<SimWindowServer::Change> changes;
  const ObserverToken token =
      server.listen([&](const SimWindowServer::Change& change) { changes.push_back(change); });
  world.desktop.activate(chrome);
  server.raiseWindowsOf(chrome);
  EXPECT_TRUE(changes.empty());
}

TEST(SimDesktopWindowsTest, EveryListenerGetsEachChangeUntilItsTokenGoes) {
  SimWindowServer server;
  std::vector<std::string> seen;
  ObserverToken second;
  ObserverToken first = server.listen([&](const SimWindowServer::Change& change) {
    seen.push_back("first " + kindName(change.kind));
    second.reset();  // removed while the change is reported: it still is not called
  });
  second = server.listen([&](const SimWindowServer::Change& change) {
    seen.push_back("second " + kindName(change.kind));
  });
  ObserverToken third;
  bool added = false;
  ObserverToken late = server.listen([&](const SimWindowServer::Change&) {
    if (!added) {
      added = true;
      third = server.listen([&](const SimWindowServer::Change& change) {
        seen.push_back("third " + kindName(change.kind));
      });
    }
  });
  const Number window = server.open({.ownerPID = 501});
  first.reset();
  server.minimize(window);
  EXPECT_EQ(seen, (std::vector<std::string>{"first opened", "third minimized"}));
  // A token that outlives its server is harmless.
  auto gone = std::make_unique<SimWindowServer>();
  ObserverToken outliving = gone->listen([](const SimWindowServer::Change&) {});
  gone.reset();
  outliving.reset();
}

TEST(SimDesktopWindowsTest, WindowContentIsKeptAndItsChangesReportedOnce) {
  World world;
  auto& server = world.desktop.windowServer();
  const std::int32_t chrome = world.launch("com.google.Chrome");
  std::vector<SimWindowServer::Change> changes;
  const ObserverToken token =
      server.listen([&](const SimWindowServer::Change& change) { changes.push_back(change); });
  const Number plain = server.open({.ownerPID = chrome});
  const Number big = server.open({.ownerPID = chrome,
                                  .name = "w1",
                                  .title = "YouTube",
                                  .tab = "https://www.youtube.com/",
                                  .scriptID = std::int64_t{1} << 40});
  EXPECT_EQ(server.window(plain)->scriptID, std::int64_t{plain});
  EXPECT_EQ(server.window(plain)->tab, std::nullopt);
  EXPECT_EQ(server.window(big)->scriptID, std::int64_t{1} << 40);
  changes.clear();
  EXPECT_TRUE(server.setTab(big, "https://example.com/"));
  EXPECT_FALSE(server.setTab(big, "https://example.com/"));
  EXPECT_TRUE(server.setTab(big, std::nullopt));
  EXPECT_TRUE(server.setTitle(big, "Example"));
  EXPECT_FALSE(server.setTitle(big, "Example"));
  EXPECT_FALSE(server.setTab(999, "https://example.com/"));
  using Change = SimWindowServer::Change;
  EXPECT_EQ(changes,
            (std::vector<Change>{{.kind = Kind::tabChanged, .window = big, .pid = chrome},
                                 {.kind = Kind::tabChanged, .window = big, .pid = chrome},
                                 {.kind = Kind::titleChanged, .window = big, .pid = chrome}}));
  EXPECT_EQ(server.window(big)->tab, std::nullopt);
  EXPECT_EQ(server.window(big)->title, "Example");
}

TEST(SimDesktopWindowsTest, EveryClientReadsTheDesktopsWindowServer) {
  World world;
  const std::int32_t chrome = world.launch("com.google.Chrome");
  world.desktop.windowServer().open({.ownerPID = chrome, .bounds = Rect(1, 2, 300, 200)});
  world.desktop.windowServer().addScreen(Rect(0, 0, 1512, 982));
  auto& client = world.desktop.addClient();
  const WindowServer& server = client.services().windowServer;
  EXPECT_EQ(server.copyWindowInfo(WindowServer::optionAll, 0)->size(), 1u);
  EXPECT_EQ(server.screenFrames(), (std::vector<Rect>{Rect(0, 0, 1512, 982)}));
  // A quit app's pid may come back with a new process; its windows start shown.
  world.desktop.hide(chrome);
  world.desktop.quit(chrome);
  EXPECT_FALSE(world.desktop.windowServer().isOwnerHidden(chrome));
}

}  // namespace
}  // namespace palewick
