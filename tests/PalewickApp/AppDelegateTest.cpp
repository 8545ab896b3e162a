#include "PalewickApp/AppDelegate.h"

#include "PalewickApp/ApplicationMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Sim/FakeEnvironment.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;
using Launch = AppDelegate::Launch;

// The world's files, noting every path a copy touches.
class WatchedFiles final : public FileSystem {
 public:
  explicit WatchedFiles(FileSystem& files) : files_(files) {}
  std::vector<fs::path> touched;

  bool exists(const fs::path& path) const override { return note(path).exists(path); }
  bool isFolder(const fs::path& path) const override { return note(path).isFolder(path); }
  std::string readFile(const fs::path& path) const override { return note(path).readFile(path); }
  void writeFileAtomically(const fs::path& path, std::string_view bytes) override {
    note(path).writeFileAtomically(path, bytes);
  }
  void createFolder(const fs::path& path) override { note(path).createFolder(path); }
  void removeFile(const fs::path& path) override { note(path).removeFile(path); }
  void moveFile(const fs::path& from, const fs::path& to) override {
    note(from).moveFile(from, to);
  }
  std::vector<fs::path> contentsOfFolder(const fs::path& path) const override {
    return note(path).contentsOfFolder(path);
  }

 private:
  FileSystem& note(const fs::path& path) const {
    const_cast<WatchedFiles*>(this)->touched.push_back(path);
    return files_;
  }
  FileSystem& files_;
};

class AppDelegateTest : public ::testing::Test {
 protected:
  SimClient& copy(const std::string& dataFolder = "/data") {
    SimClient::Options options;
    if (!dataFolder.empty()) options.variables["PALEWICK_DATA_DIR"] = dataFolder;
    return desktop.addClient(options);
  }
  // Runs the copy as its entry point does, as a task of its main thread: the application adopts
  // a new delegate and launches it. The delegate, kept alive by the test.
  std::shared_ptr<AppDelegate> launch(SimClient& client) {
    auto& application = SimUI::of(desktop).application(client);
    std::shared_ptr<AppDelegate> delegate;
    application.onMainThread([&] { delegate = applicationMain(application, client.services()); });
    return delegate;
  }
  std::vector<std::string> linesOf(const SimClient& client) {
    std::vector<std::string> lines;
    for (const auto line : desktop.transcript().diagnostics(client.id())) lines.emplace_back(line);
    return lines;
  }

  SimDesktop desktop;
};

TEST_F(AppDelegateTest, ARefusedSecondCopyWritesTheAlertTextsAndTouchesNothingElse) {
  SimClient& first = copy();
  const auto running = launch(first);
  ASSERT_EQ(running->launch(), Launch::running);
  ASSERT_NE(running->controller(), nullptr);
  const int registrations = first.shell().loginItems().registerCalls();

  WatchedFiles files(desktop.files());
  SimClient::Options options;
  options.variables["PALEWICK_DATA_DIR"] = "/data";
  options.files = &files;
  SimClient& second = desktop.addClient(options);
  const auto refused = launch(second);
  EXPECT_EQ(refused->launch(), Launch::anotherCopyIsRunning);
  EXPECT_EQ(linesOf(second), (std::vector<std::string>{"Palewick is already running",
                                                       "Look for it in the menu bar."}));
  EXPECT_EQ(refused->controller(), nullptr);
  EXPECT_TRUE(files.touched.empty()) << files.touched.front();
  EXPECT_FALSE(second.shell().updater().started());
  EXPECT_EQ(second.shell().loginItems().registerCalls(), registrations);
  refused->applicationWillTerminate();  // nothing to stop
  EXPECT_TRUE(first.shell().updater().started());
}

TEST_F(AppDelegateTest, WithoutAnyDataFolderOneLineIsWrittenAndNothingIsCreated) {
  FakeEnvironment nowhere;  // no variables, no home folder
  WatchedFiles files(desktop.files());
  SimClient::Options options;
  options.environment = &nowhere;
  options.files = &files;
  SimClient& client = desktop.addClient(options);
  const auto delegate = launch(client);
  EXPECT_EQ(delegate->launch(), Launch::noDataFolder);
  ASSERT_EQ(linesOf(client).size(), 1u);
  EXPECT_EQ(linesOf(client)[0],
            "no folder for the data: PALEWICK_DATA_DIR is not set and there is no home folder");
  EXPECT_TRUE(files.touched.empty());
  EXPECT_FALSE(client.shell().updater().started());
  EXPECT_EQ(delegate->controller(), nullptr);
  EXPECT_FALSE(delegate->dataFolder());
}

TEST_F(AppDelegateTest, AnEmptyDataFolderVariableCountsAsUnsetAndTheLegacyFolderMoves) {
  const fs::path support = "/Users/user/.local/share";
  desktop.files().createFolder(support / "PalewickApp");
  desktop.files().writeFileAtomically(support / "PalewickApp" / "notes.txt", "kept");
  SimClient::Options options;
  options.variables["PALEWICK_DATA_DIR"] = "";
  SimClient& client = desktop.addClient(options);
  const auto delegate = launch(client);
  ASSERT_EQ(delegate->launch(), Launch::running);
  EXPECT_EQ(delegate->dataFolder(), support / "Palewick");
  EXPECT_EQ(linesOf(client),
            std::vector<std::string>{"moved the data folder from PalewickApp to Palewick"});
  EXPECT_EQ(desktop.files().readFile(support / "Palewick" / "notes.txt"), "kept");
  EXPECT_FALSE(desktop.files().exists(support / "PalewickApp"));
  EXPECT_TRUE(desktop.files().exists(support / "Palewick" / ".palewick.lock"));
}

TEST_F(AppDelegateTest, TheFirstLaunchRegistersTheLoginItemAndALaterOneLeavesItRemoved) {
  {
    SimClient& first = copy();
    const auto delegate = launch(first);
    ASSERT_EQ(delegate->launch(), Launch::running);
    EXPECT_EQ(first.shell().loginItems().status(), LoginItemService::Status::enabled);
    SimUI::of(desktop).application(first).onMainThread(
        [&] { SimUI::of(desktop).application(first).terminate(); });
    desktop.endClient(first.id());
  }
  desktop.shell().loginItem("com.palewick.Palewick").userRemoves();
  desktop.reboot();  // the defaults and the login item outlive the machine's restart
  SimClient& again = copy();
  const auto delegate = launch(again);
  ASSERT_EQ(delegate->launch(), Launch::running);
  EXPECT_EQ(again.shell().loginItems().status(), LoginItemService::Status::notRegistered);
  EXPECT_TRUE(again.services().defaults.boolForKey("RegisteredAsLoginItem"));
  EXPECT_EQ(again.shell().loginItems().registerCalls(), 1) << "only the first launch registered";
}

TEST_F(AppDelegateTest, StartUpInstallsTheStatusItemWithTheStatusMenu) {
  for (const bool symbols : {true, false}) {
    SCOPED_TRACE(symbols ? "with the symbol" : "without the symbol");
    SimUI::of(desktop).setSystemSymbolsAvailable(symbols);
    SimClient& client = copy(symbols ? "/data" : "/data2");
    auto& application = SimUI::of(desktop).application(client);
    const auto delegate = launch(client);
    ASSERT_EQ(delegate->launch(), Launch::running);
    EXPECT_EQ(application.delegate(), delegate);
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::accessory);
    ASSERT_EQ(application.statusBar().items().size(), 1u);
    const auto& item = *application.statusBar().items().front();
    EXPECT_EQ(item.length(), ui::StatusItem::variableLength);
    EXPECT_EQ(item.button().toolTip, "Palewick");
    EXPECT_EQ(
        item.button().image,
        symbols ? std::optional(ui::SymbolImage{"pause.circle", "Palewick", true}) : std::nullopt);
    SimUIDriver driver(desktop, application);
    ASSERT_TRUE(driver.openStatusMenu());
    EXPECT_EQ(driver.menuItems().front().title, "No supported browser is open");
    // "Check for Updates…" has no target: the delegate answers it at the chain's end.
    const auto checks = client.shell().updater().checks().size();
    EXPECT_TRUE(driver.chooseMenuItem({"Check for Updates\u2026"}));
    EXPECT_EQ(client.shell().updater().checks().size(), checks + 1);
    EXPECT_TRUE(driver.chooseMenuItem({"Quit Palewick"}));
    EXPECT_TRUE(application.isTerminated());
  }
}

}  // namespace
}  // namespace palewick
