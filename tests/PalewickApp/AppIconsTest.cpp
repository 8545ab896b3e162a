#include "PalewickApp/AppIcons.h"

#include <gtest/gtest.h>

#include "Platform/Sim/SimWorkspace.h"

namespace palewick {
namespace {

TEST(AppIconsTest, EachIdentifierIsLookedUpOnceMissesToo) {
  SimWorkspace workspace;
  workspace.install({"com.example.Notes", "Notes", "/Applications/Notes.app"});
  AppIcons icons(workspace);

  for (int i = 0; i < 3; ++i) {
    const auto notes = icons.icon("com.example.Notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->kind, ui::Image::Kind::appIcon);
    EXPECT_EQ(notes->name, "/Applications/Notes.app");
    EXPECT_FALSE(icons.icon("com.example.Missing"));
  }
  EXPECT_EQ(workspace.applicationLookups(), 2);
  EXPECT_EQ(workspace.iconLookups(), 1);  // no icon is asked for what is not installed
  ASSERT_EQ(icons.icons().size(), 2u);
  EXPECT_FALSE(icons.icons().at("com.example.Missing"));
}

TEST(AppIconsTest, TheFirstAnswerStaysForTheLifeOfTheCache) {
  SimWorkspace workspace;
  AppIcons icons(workspace);
  EXPECT_FALSE(icons.icon("com.example.Later"));
  workspace.install({"com.example.Later", "Later", "/Applications/Later.app"});
  EXPECT_FALSE(icons.icon("com.example.Later"));
  // Identifiers differing only in letter case are different applications.
  EXPECT_FALSE(icons.icon("com.example.later"));
  EXPECT_EQ(workspace.applicationLookups(), 2);

  // A fresh cache sees the application installed since.
  AppIcons fresh(workspace);
  EXPECT_TRUE(fresh.icon("com.example.Later"));
}

TEST(SimWorkspaceIconTest, InstalledApplicationsHaveTheirOwnIconOtherPathsTheGenericOne) {
  SimWorkspace workspace;
  workspace.install({"com.example.Notes", "Notes", "/Applications/Notes.app"});
  EXPECT_EQ(workspace.icon("/Applications/Notes.app").name, "/Applications/Notes.app");
  EXPECT_EQ(workspace.icon("/Applications/Nothing.app").name, SimWorkspace::genericIcon);
  EXPECT_EQ(workspace.iconLookups(), 2);
}

}  // namespace
}  // namespace palewick
