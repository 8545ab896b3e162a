// palewick-terminal: the terminal front end over a small simulated desktop, showing the About
// window beside a browser's windows. Alt-W closes the key window, Alt-A shows the About window
// again, Alt-Q quits.

#include <clocale>
#include <cstdio>

#include "PalewickApp/AboutWindow.h"
#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimMainBundle.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/Terminal/CompositorPicture.h"
#include "Platform/Sim/Terminal/TerminalFrontEnd.h"

using namespace palewick;

int main() {
  std::setlocale(LC_ALL, "");
  SimDesktop desktop;
  SimDesktop::Launch safari;
  safari.bundleIdentifier = "com.apple.Safari";
  safari.name = "Safari";
  const auto browser = desktop.launch(safari);
  SimClient& client = desktop.addClient();
  SimApplication& app = SimUI::of(desktop).application(client);
  app.setActivationPolicy(ActivationPolicy::accessory);
  SimMainBundle bundle;
  AboutWindow about(app, bundle);

  TerminalFrontEnd terminal(desktop, app, stdout, stdin);
  desktop.windowServer().addScreen(
      TerminalScreen::screenFrame(terminal.columns(), terminal.rows()));
  auto& server = desktop.windowServer();
  server.open({.ownerPID = browser->processIdentifier(),
               .bounds = {16, 48, 400, 240},
               .title = "News",
               .tab = "https://news.example/",
               .pageTitle = "News"});
  server.open({.ownerPID = browser->processIdentifier(),
               .bounds = {96, 160, 360, 200},
               .title = "Mail",
               .tab = "https://mail.example/",
               .pageTitle = "Mail"});

  // Where the application's overlays gray a window, its cells show gray.
  const SimCompositor compositor(desktop.windowServer(), desktop.find<SimOwnWindows>());
  CompositorPicture picture(compositor);
  terminal.screen().setDesktopPicture(&picture);

  terminal.addCommand("w", "close", [&app] {
    if (auto* key = app.keyWindow()) key->performClose();
  });
  terminal.addCommand("a", "about", [&about] { about.show(); });
  terminal.addCommand("q", "quit", [&app] { app.terminate(); });
  about.show();
  terminal.run();
  return 0;
}
