// The three stores on disk, each over what may lie where its file is expected and must not be
// read: a pipe that would block, a device that never ends, a file above the limit. None is
// read, none is moved, renamed or set aside, and each store answers as it does for a file it
// cannot read.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "PalewickCore/RuleStore.h"
#include "PalewickCore/RuleStoreError.h"
#include "PalewickCore/TrackerSnapshotStore.h"
#include "PalewickCore/UsageStore.h"
#include "Platform/FileSystem.h"
#include "Support/RecordingLog.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

struct Store {
  const char* name;
  const char* file;
  // What a store over `folder` makes of its file: "read", or how it gave up.
  std::function<std::string(const fs::path& folder, FileSystem&, Log&)> load;
  // How it gives up on a file it cannot read.
  const char* answer;
  // What it may leave beside the file when it gives up on it.
  const char* setAside;
};

struct Fault {
  const char* name;
  std::function<void(const testing::Sandbox&, const std::string&)> make;
};

const Store stores[] = {
    {"Rules", "rules.json",
     [](const fs::path& folder, FileSystem& files, Log& log) -> std::string {
       try {
         RuleStore(folder, files, log).loadOrCreate();
         return "read";
       } catch (const RuleStoreError& error) {
         return error == RuleStoreError::unreadable() ? "unreadable" : error.what();
       }
     },
     "unreadable", "rules.json.bak"},
    {"History", "history.json",
     [](const fs::path& folder, FileSystem& files, Log&) -> std::string {
       try {
         UsageStore(folder, files).load();
         return "read";
       } catch (const FileError&) {
         return "file error";
       }
     },
     "file error", "history.json.broken"},
    {"Snapshot", "running.json",
     [](const fs::path& folder, FileSystem& files, Log&) -> std::string {
       return TrackerSnapshotStore(folder, files).load() ? "read" : "nothing";
     },
     "nothing", "running.json.broken"},
};

const Fault faults[] = {
    {"Pipe",
     [](const testing::Sandbox& sandbox, const std::string& name) { sandbox.makePipe(name); }},
    {"Device", [](const testing::Sandbox& sandbox,
                  const std::string& name) { sandbox.makeLink(name, "/dev/zero"); }},
    {"AboveTheLimit",
     [](const testing::Sandbox& sandbox, const std::string& name) {
       sandbox.makeSparse(name, FileSystem::maxFileSize + 1);
     }},
};

void PrintTo(const Store& store, std::ostream* out) { *out << store.name; }
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class StoreFaultsTest : public testing::SandboxTest,
                        public ::testing::WithParamInterface<std::tuple<Store, Fault>> {
 protected:
  LocalFileSystem files;
  RecordingLog log;
};

TEST_P(StoreFaultsTest, WhatIsNoRegularFileWithinTheLimitIsNotReadAndStaysInPlace) {
  const auto& [store, fault] = GetParam();
  const std::string name = std::string("data/") + store.file;
  fs::create_directory(sandbox / "data");
  fault.make(sandbox, name);
  const unsigned mode = sandbox.mode(name);

  EXPECT_EQ(store.load(sandbox / "data", files, log), store.answer);
  EXPECT_TRUE(fs::exists(fs::symlink_status(sandbox / name)));
  EXPECT_EQ(sandbox.mode(name), mode);
  EXPECT_FALSE(fs::exists(fs::symlink_status(sandbox / "data" / store.setAside)));
}

INSTANTIATE_TEST_SUITE_P(AllStores, StoreFaultsTest,
                         ::testing::Combine(::testing::ValuesIn(stores),
                                            ::testing::ValuesIn(faults)),
                         [](const ::testing::TestParamInfo<std::tuple<Store, Fault>>& param) {
                           return std::string(std::get<0>(param.param).name) +
                                  std::get<1>(param.param).name;
                         });

}  // namespace
}  // namespace palewick
