#include "Platform/Sim/SimAppBundles.h"

#include <gtest/gtest.h>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

TEST(SimAppBundlesTest, PropertyListsReadBackInBothFormats) {
  const plist::Dictionary info = {
      {"CFBundleIdentifier", plist::Value{"com.apple.Safari.WebApp.x"}},
      {"Count", plist::Value{std::int64_t{-3}}},
      {"Manifest", plist::Value{plist::Dictionary{{"start_url", plist::Value{"https://a.example/"}},
                                                  {"Ratio", plist::Value{0.5}}}}},
      {"Shown", plist::Value{true}},
      {"Tags",
       plist::Value{plist::Array{plist::Value{"a"}, plist::Value{plist::Data{"\x01\x02"}}}}},
  };
  const std::string binary = binaryPropertyList(info);
  EXPECT_EQ(binary.substr(0, 8), "bplist00");
  EXPECT_EQ(plist::parseDictionary(binary), info);
  const std::string xml = xmlPropertyList(info);
  EXPECT_NE(xml.find("<key>Manifest</key>"), std::string::npos);
  EXPECT_EQ(plist::parseDictionary(xml), info);
}

TEST(SimAppBundlesTest, InstallsWebAppsWithTheirFilesInTheWorkspace) {
  SimDesktop desktop;
  const fs::path at = "/Users/user/Applications/Chrome Apps/Mail.app";
  installBundle(desktop, AppBundle::webApp("com.google.Chrome.app.mail", "Mail", at,
                                           "https://mail.example.com/", AppBundle::Via::manifest));
  EXPECT_EQ(desktop.workspace().urlForApplication("com.google.Chrome.app.mail"), at);
  const auto info = plist::parseDictionary(desktop.files().readFile(at / "Contents/Info.plist"));
  EXPECT_EQ(info.at("CFBundleName"), plist::Value{"Mail"});
  EXPECT_FALSE(info.contains("CrAppModeShortcutURL"));
  EXPECT_EQ(desktop.files().contentsOfFolder(at / "Contents/Resources"),
            std::vector<fs::path>{at / "Contents/Resources/manifest.json"});
  EXPECT_NE(desktop.files()
                .readFile(at / "Contents/Resources/manifest.json")
                .find(R"("start_url":"https://mail.example.com/")"),
            std::string::npos);

  AppBundle unlistable = AppBundle::webApp("com.apple.Safari.WebApp.y", "Y", "/Applications/Y.app",
                                           "https://y.example/", AppBundle::Via::crapp);
  unlistable.resourcesUnlistable = true;
  unlistable.format = AppBundle::InfoFormat::unreadable;
  writeBundle(desktop.files(), unlistable);
  EXPECT_THROW(desktop.files().contentsOfFolder("/Applications/Y.app/Contents/Resources"),
               FileError);
  EXPECT_THROW(plist::parse(desktop.files().readFile("/Applications/Y.app/Contents/Info.plist")),
               plist::PropertyListError);
}

}  // namespace
}  // namespace palewick
