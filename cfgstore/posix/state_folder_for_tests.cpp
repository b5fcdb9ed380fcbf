// Every POSIX test program of the store keeps its journals in a fresh
// folder of its own.
#include <gtest/gtest.h>

#include <memory>

#include "cfgstore/posix/state_folder_for_tests.h"

namespace {

class StateFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<StateFolder>();
    ASSERT_TRUE(folder_->Ok()) << "no folder for the journals";
  }
  void TearDown() override { folder_.reset(); }

 private:
  std::unique_ptr<StateFolder> folder_;
};

const ::testing::Environment* const kStateFolder = ::testing::AddGlobalTestEnvironment(new StateFolderEnvironment);

}  // namespace
