#include "PalewickApp/WebAppHosts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimDesktop.h"
#include "Support/FailingFileSystem.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

const std::optional<std::string> none;
const std::string chromeShim = "com.google.Chrome.app.kjbdgfilnfhdoflbpgamdcdgpehopbep";
const std::string safariWebApp = "com.apple.Safari.WebApp.6E3D0A1C";

// A copy of the application over a desktop on which the test installs bundles and launches
// the apps they hold.
class WebAppHostsTest : public ::testing::Test {
 protected:
  std::shared_ptr<SimProcess> launch(const std::string& bundleID,
                                     std::optional<fs::path> at = std::nullopt) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = bundleID;
    launch.bundleURL = std::move(at);
    return desktop.launch(launch);
  }
  int reads(const fs::path& path) { return desktop.files().readCount(path); }

  SimDesktop desktop;
  SimClient& client = desktop.addClient();
  WebAppHosts hosts{client.services().workspace, client.services().files};
};

TEST_F(WebAppHostsTest, FindsTheHostOfEachKindOfWebApp) {
  struct Case {
    const char* what;
    std::string bundleID;
    AppBundle::Via via;
    AppBundle::InfoFormat format;
    std::string start;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"chromium shim, CrAppModeShortcutURL", chromeShim, AppBundle::Via::crapp,
       AppBundle::InfoFormat::xml, "https://Mail.Example.COM/u/0/", "mail.example.com"},
      {"chromium shim of another catalog browser, manifest", "com.brave.Browser.app.abc",
       AppBundle::Via::manifest, AppBundle::InfoFormat::xml, "https://notes.example.org/",
       "notes.example.org"},
      {"Safari web app, binary Info.plist", safariWebApp, AppBundle::Via::plist,
       AppBundle::InfoFormat::binary, "https://music.example.com/listen", "music.example.com"},
      {"Safari web app, relative manifest address", safariWebApp + ".2", AppBundle::Via::manifest,
       AppBundle::InfoFormat::binary, "/", none},
      {"file address under CrAppModeShortcutURL", chromeShim + ".file", AppBundle::Via::crapp,
       AppBundle::InfoFormat::xml, "file:///Users/user/page.html", none},
  };
  for (const auto& c : cases) {
    const fs::path at = "/Applications/" + c.bundleID + ".app";
    AppBundle bundle = AppBundle::webApp(c.bundleID, "Web App", at, c.start, c.via);
    bundle.format = c.format;
    installBundle(desktop, bundle);
    const auto app = launch(c.bundleID);
    EXPECT_EQ(hosts.host(*app), c.host) << c.what;
    ASSERT_TRUE(hosts.known().contains(c.bundleID)) << c.what;
    EXPECT_EQ(hosts.known().at(c.bundleID), c.host) << c.what;
  }
}

TEST_F(WebAppHostsTest, AppsThatCannotBeWebAppsAreNeitherReadNorCached) {
  // Bundles that name a start address all the same.
  const std::string ids[] = {"com.google.Chrome", "com.google.Chrome.beta", "com.apple.Safari",
                             "com.example.Notes", "com.google.chrome.app.lowercase"};
  for (const auto& id : ids) {
    const fs::path at = "/Applications/" + id + ".app";
    installBundle(desktop,
                  AppBundle::webApp(id, "App", at, "https://a.example/", AppBundle::Via::plist));
    EXPECT_EQ(hosts.host(*launch(id)), none) << id;
    EXPECT_EQ(reads(at / "Contents" / "Info.plist"), 0) << id;
  }
  SimDesktop::Launch anonymous;
  EXPECT_EQ(hosts.host(*desktop.launch(anonymous)), none);
  EXPECT_TRUE(hosts.known().empty());
}

TEST_F(WebAppHostsTest, ReadsABundleOnceAndKeepsAMissUntilForgotten) {
  const fs::path hit = "/Applications/Mail.app";
  const fs::path miss = "/Applications/Broken.app";
  installBundle(desktop, AppBundle::webApp(chromeShim, "Mail", hit, "https://mail.example.com/",
                                           AppBundle::Via::crapp));
  AppBundle broken =
      AppBundle::webApp(safariWebApp, "Broken", miss, "https://x.example/", AppBundle::Via::plist);
  broken.format = AppBundle::InfoFormat::unreadable;
  installBundle(desktop, broken);
  const auto mail = launch(chromeShim);
  const auto other = launch(safariWebApp);
  for (int question = 0; question < 3; ++question) {
    EXPECT_EQ(hosts.host(*mail), "mail.example.com");
    EXPECT_EQ(hosts.host(*other), none);
  }
  EXPECT_EQ(reads(hit / "Contents" / "Info.plist"), 1);
  // The bundle is asked for at its running location and at the workspace's, the same one here.
  EXPECT_EQ(reads(miss / "Contents" / "Info.plist"), 2);
  EXPECT_EQ(reads(miss / "Contents" / "Resources"), 2);

  // A changed start address is seen once the answer is dropped, as after a quit.
  installBundle(desktop, AppBundle::webApp(chromeShim, "Mail", hit, "https://new.example.com/",
                                           AppBundle::Via::crapp));
  EXPECT_EQ(hosts.host(*mail), "mail.example.com");
  hosts.forget(chromeShim);
  hosts.forget("com.example.never-asked");
  EXPECT_EQ(hosts.host(*mail), "new.example.com");
  EXPECT_EQ(reads(hit / "Contents" / "Info.plist"), 2);
}

TEST_F(WebAppHostsTest, TriesTheRunningBundleBeforeTheWorkspacesOne) {
  // One identifier in two places: the workspace locates it at the first.
  const fs::path installed = "/Applications/Notes.app";
  const fs::path copy = "/Users/user/Applications/Notes.app";
  installBundle(desktop, AppBundle::webApp(safariWebApp, "Notes", installed,
                                           "https://installed.example/", AppBundle::Via::plist));
  installBundle(desktop, AppBundle::webApp(safariWebApp, "Notes", copy, "https://copy.example/",
                                           AppBundle::Via::manifest));
  EXPECT_EQ(hosts.read(safariWebApp, copy), "copy.example");
  EXPECT_EQ(hosts.read(safariWebApp, std::nullopt), "installed.example");
  EXPECT_EQ(hosts.read(safariWebApp, fs::path("/nowhere.app")), "installed.example");
  EXPECT_EQ(hosts.read("com.apple.Safari.WebApp.unknown", std::nullopt), none);

  const auto running = launch(safariWebApp, copy);
  EXPECT_EQ(running->bundleURL(), copy);
  EXPECT_EQ(hosts.host(*running), "copy.example");
}

TEST_F(WebAppHostsTest, FallsBackToTheManifestsInListingOrder) {
  const fs::path at = "/Applications/App.app";
  AppBundle bundle = AppBundle::plain(safariWebApp, "App", at);
  bundle.info["Manifest"] =
      plist::Value{plist::Dictionary{{"start_url", plist::Value{"ftp://x/"}}}};
  bundle.resources = {
      {"a.json", R"({"start_url": "https://not-a-manifest.example/"})"},
      {"b.webmanifest", R"({"start_url": "/"})"},
      {"c.webmanifest", "not json"},
      {"d.webmanifest", R"({"start_url": "https://Notes.Example.org/start"})"},
      {"manifest.json", R"({"start_url": "https://later.example/"})"},
  };
  writeBundle(desktop.files(), bundle);
  EXPECT_EQ(hosts.host(at), "notes.example.org");
  EXPECT_EQ(reads(at / "Contents" / "Resources" / "a.json"), 0);
  EXPECT_EQ(reads(at / "Contents" / "Resources" / "manifest.json"), 0);

  // An unlistable Resources folder counts as empty.
  bundle.resources.clear();
  bundle.resourcesUnlistable = true;
  const fs::path other = "/Applications/Other.app";
  bundle.location = other;
  writeBundle(desktop.files(), bundle);
  EXPECT_EQ(hosts.host(other), none);
  EXPECT_EQ(hosts.host(fs::path("/Applications/Missing.app")), none);
}

TEST(WebAppHostsFilesTest, SkipsUnreadableFilesAndPropertyListsWithOtherKeys) {
  FailingFileSystem files;
  SimWorkspace workspace;
  WebAppHosts hosts(workspace, files);
  const fs::path at = "/Applications/App.app";
  AppBundle bundle =
      AppBundle::webApp(safariWebApp, "App", at, "https://plist.example/", AppBundle::Via::plist);
  bundle.resources = {{"manifest.json", R"({"start_url": "https://first.example/"})"},
                      {"x.webmanifest", R"({"start_url": "https://second.example/"})"}};
  writeBundle(files, bundle);
  EXPECT_EQ(hosts.host(at), "plist.example");

  files.fail(FailingFileSystem::Operation::read, std::errc::permission_denied,
             at / "Contents" / "Info.plist");
  files.fail(FailingFileSystem::Operation::read, std::errc::io_error,
             at / "Contents" / "Resources" / "manifest.json");
  EXPECT_EQ(hosts.host(at), "second.example");
  files.fail(FailingFileSystem::Operation::list, std::errc::permission_denied);
  EXPECT_EQ(hosts.host(at), none);
  files.heal();

  // A property list the reader refuses counts as none.
  const char withNumberKey[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>StartURL</key><string>https://plist.example/</string>
<key>Inner</key><dict><integer>1</integer><string>x</string></dict></dict></plist>)";
  files.writeFileAtomically(at / "Contents" / "Info.plist", withNumberKey);
  EXPECT_EQ(hosts.host(at), "first.example");
}

}  // namespace
}  // namespace palewick
