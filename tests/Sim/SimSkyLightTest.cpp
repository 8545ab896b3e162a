#include "Platform/Sim/SimSkyLight.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Platform/FunctionAddress.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/WindowEventSlot.h"

namespace palewick {
namespace {

using Number = SimWindowServer::WindowNumber;

struct Seen {
  std::uint32_t event;
  std::int64_t window;  // -1: no data; -3: three bytes
  std::int64_t copy;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen>& seen() {
  static std::vector<Seen> events;
  return events;
}

extern "C" void record(std::uint32_t event, void* data, std::int64_t length, void*) {
  std::int64_t window = -1;
  if (data != nullptr && length >= 4) {
    std::uint32_t number = 0;
    std::memcpy(&number, data, sizeof number);
    window = number;
  } else if (data != nullptr) {
    window = -length;
  }
  seen().push_back({event, window, WindowEventSlot::currentCopy()});
}

class SimSkyLightTest : public ::testing::Test {
 protected:
  SimSkyLightTest() { seen().clear(); }

  // As the client: takes the connection, registers for every event the first time and asks for
  // `windows`.
  void listen(SimClient& client, std::vector<std::uint32_t> windows) {
    const bool first = registered_.insert(client.id()).second;
    desktop.runLoop().post(client.id(), 0, [this, windows, first] {
      auto connect = functionAt<SLSMainConnectionIDFunction>(
          bridge.symbol(WindowServerBridge::mainConnectionID));
      auto add = functionAt<SLSRegisterNotifyProcFunction>(
          bridge.symbol(WindowServerBridge::registerNotifyProc));
      auto ask = functionAt<SLSRequestNotificationsForWindowsFunction>(
          bridge.symbol(WindowServerBridge::requestNotificationsForWindows));
      const std::int32_t connection = connect();
      if (first) {
        for (const std::uint32_t event : {804U, 806U, 807U, 808U, 816U}) {
          add(&record, event, nullptr);
        }
      }
      ask(connection, windows.data(), static_cast<std::int32_t>(windows.size()));
    });
    desktop.settle();
  }

  SimWindowServer server;
  SimDesktop desktop;
  SimSkyLight& bridge = desktop.add(std::make_unique<SimSkyLight>(server, desktop.runLoop()));

 private:
  std::set<ClientId> registered_;
};

TEST_F(SimSkyLightTest, DesktopActionsGiveTheirEventsForRequestedWindows) {
  struct Case {
    const char* name;
    std::function<void(SimWindowServer&, Number)> action;
    std::vector<std::uint32_t> events;
  };
  const Case cases[] = {
      {"close", [](SimWindowServer& s, Number w) { s.close(w); }, {804}},
      {"move",
       [](SimWindowServer& s, Number w) {
         s.move(w, {5, 5});
       },
       {806}},
      {"resize",
       [](SimWindowServer& s, Number w) {
         s.resize(w, {50, 50});
       },
       {807}},
      {"resize from the top left",
       [](SimWindowServer& s, Number w) { s.setBounds(w, Rect(-10, -10, 110, 110)); },
       {806, 807}},
      {"drag in three steps",
       [](SimWindowServer& s, Number w) {
         for (double x : {10.0, 20.0, 30.0}) s.move(w, {x, 0});
       },
       {806, 806, 806}},
      {"lower", [](SimWindowServer& s, Number w) { s.lower(w); }, {808}},
      {"minimize", [](SimWindowServer& s, Number w) { s.minimize(w); }, {816}},
      {"minimize and restore",
       [](SimWindowServer& s, Number w) {
         s.minimize(w);
         s.restore(w);
       },
       {816, 808}},
      {"order out", [](SimWindowServer& s, Number w) { s.orderOut(w); }, {816}},
      {"hide the owner", [](SimWindowServer& s, Number) { s.setOwnerHidden(501, true); }, {816}},
      {"hide and show the owner",
       [](SimWindowServer& s, Number) {
         s.setOwnerHidden(501, true);
         s.setOwnerHidden(501, false);
       },
       {816, 808}},
      {"switch the Space", [](SimWindowServer& s, Number) { s.setActiveSpace(2); }, {}},
      {"send to another Space", [](SimWindowServer& s, Number w) { s.sendToSpace(w, 2); }, {}},
      {"another window changes",
       [](SimWindowServer& s, Number) {
         s.move(s.open({.ownerPID = 502, .bounds = Rect(0, 0, 10, 10)}), {1, 1});
       },
       {}},
  };
  SimClient& client = desktop.addClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Number window = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 100, 100)});
    server.open({.ownerPID = 502, .bounds = Rect(0, 0, 10, 10)});  // something to lower behind
    listen(client, {window});
    seen().clear();
    c.action(server, window);
    EXPECT_TRUE(seen().empty());  // not before the main thread runs
    desktop.settle();
    std::vector<Seen> expected;
    for (const std::uint32_t event : c.events) expected.push_back({event, window, client.id()});
    EXPECT_EQ(seen(), expected);
    server.setOwnerHidden(501, false);
    server.setActiveSpace(1);
    server.close(window);
    desktop.settle();
  }
}

TEST_F(SimSkyLightTest, EachClientGetsTheEventsOfTheWindowsItAskedFor) {
  const Number a = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 100, 100)});
  const Number b = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 100, 100)});
  SimClient& one = desktop.addClient();
  SimClient& two = desktop.addClient();
  listen(one, {a, b});
  listen(two, {b});
  listen(one, {a});  // replaces the first request
  EXPECT_EQ(bridge.requested(one.id()), (std::vector<std::uint32_t>{a}));
  EXPECT_NE(bridge.connection(one.id()), bridge.connection(two.id()));
  server.move(a, {1, 1});
  server.move(b, {1, 1});
  desktop.settle();
  EXPECT_EQ(seen(), (std::vector<Seen>{{806, a, one.id()}, {806, b, two.id()}}));

  desktop.endClient(two.id());
  seen().clear();
  server.move(b, {2, 2});
  desktop.settle();
  EXPECT_TRUE(seen().empty());
}

TEST_F(SimSkyLightTest, InjectedEventsCarryTheChosenData) {
  SimClient& client = desktop.addClient();
  listen(client, {});
  bridge.inject(804, 777);
  bridge.inject(806, 777, SimSkyLight::EventData::none);
  bridge.inject(816, 777, SimSkyLight::EventData::threeBytes);
  bridge.inject(999, 777);  // nobody registered for it
  desktop.settle();
  EXPECT_EQ(seen(), (std::vector<Seen>{
                        {804, 777, client.id()}, {806, -1, client.id()}, {816, -3, client.id()}}));
}

TEST_F(SimSkyLightTest, BoundsAndRequestsNeedAKnownConnection) {
  const Number window = server.open({.ownerPID = 501, .bounds = Rect(1, 2, 3, 4)});
  SLSRect bounds{};
  EXPECT_EQ(bridge.bounds(12345, window, &bounds), 1000);
  const std::int32_t connection = bridge.mainConnection();
  EXPECT_EQ(bridge.bounds(connection, window, &bounds), 0);
  EXPECT_EQ(bounds.width, 3);
  EXPECT_EQ(bridge.bounds(connection, 9999, &bounds), 1001);
  bridge.setBoundsFail(window, true);
  EXPECT_EQ(bridge.bounds(connection, window, &bounds), 1000);
  EXPECT_EQ(bridge.request(connection, nullptr, 3), 1000);
  EXPECT_EQ(bridge.request(connection, nullptr, -1), 1000);
  EXPECT_EQ(bridge.request(connection, nullptr, 0), 0);
  EXPECT_THROW(bridge.setSymbolMissing("SLSNoSuchFunction", true), std::invalid_argument);
}

}  // namespace
}  // namespace palewick
