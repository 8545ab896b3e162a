#include "Platform/Bundle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Platform/FileManager.h"
#include "Platform/Sim/MemoryFileSystem.h"
#include "Platform/Sim/SimAppBundles.h"

namespace palewick {
namespace {

TEST(BundleTest, TheIdentifierComesFromTheInfoPlistOfAnExistingFolder) {
  MemoryFileSystem files;
  AppBundle xml = AppBundle::plain("com.example.Notes", "Notes", "/Applications/Notes.app");
  AppBundle binary = AppBundle::plain("com.example.Maps", "Maps", "/Applications/Maps.app");
  binary.format = AppBundle::InfoFormat::binary;
  AppBundle none = AppBundle::plain("com.example.Bare", "Bare", "/Applications/Bare.app");
  none.format = AppBundle::InfoFormat::none;
  AppBundle unreadable = AppBundle::plain("com.example.Bad", "Bad", "/Applications/Bad.app");
  unreadable.format = AppBundle::InfoFormat::unreadable;
  AppBundle number = AppBundle::plain("com.example.Num", "Num", "/Applications/Num.app");
  number.info["CFBundleIdentifier"] = plist::Value{std::int64_t{7}};
  for (const auto& bundle : {xml, binary, none, unreadable, number}) writeBundle(files, bundle);
  files.writeFileAtomically("/Applications/readme.txt", "hello");

  struct Case {
    const char* path;
    bool opens;
    std::optional<std::string> identifier;
  };
  const Case cases[] = {
      {"/Applications/Notes.app", true, "com.example.Notes"},
      {"/Applications/Maps.app", true, "com.example.Maps"},
      {"/Applications/Bare.app", true, std::nullopt},
      {"/Applications/Bad.app", true, std::nullopt},
      {"/Applications/Num.app", true, std::nullopt},
      {"/Applications/Gone.app", false, std::nullopt},
      {"/Applications/readme.txt", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto bundle = Bundle::make(files, c.path);
    ASSERT_EQ(bundle.has_value(), c.opens);
    if (bundle) {
      EXPECT_EQ(bundle->bundleIdentifier(), c.identifier);
    }
  }
}

TEST(FileManagerTest, DisplayNamesHideTheExtensionOfApplicationBundles) {
  MemoryFileSystem files;
  files.createFolder("/Applications/Notes Pro.app");
  files.createFolder("/Applications/.app");
  files.createFolder("/Documents");
  files.writeFileAtomically("/Documents/letter.app", "not a bundle");
  files.writeFileAtomically("/Documents/letter.txt", "text");
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/Applications/Notes Pro.app", "Notes Pro"},
      {"/Applications/Notes Pro.app/", "Notes Pro"},
      {"/Applications/.app", ".app"},
      {"/Documents/letter.app", "letter.app"},  // a file, not a bundle
      {"/Documents/letter.txt", "letter.txt"},
      {"/Applications/Gone.app", "Gone.app"},  // nothing there
      {"/Applications", "Applications"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileManager::displayName(c.path, files), c.name);
  }
}

}  // namespace
}  // namespace palewick
