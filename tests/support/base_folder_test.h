// A fresh base folder for the tests that start the engine: CORVANE_BASE points at a new temporary folder for each
// test, and the engine, the main chart view and the registries are taken down after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Vantir::AppTest {

class BaseFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path base_;
  // The application folder and its configuration store under base_.
  std::string AppFolder() const { return (base_ / "Vantir.Corvane").string() + "/"; }
  std::string ConfigPath() const { return AppFolder() + ".vantir.cfg"; }
  // Writes keys into the configuration store before the engine starts (creating the folders).
  void PresetConfig(const std::initializer_list<std::pair<std::string, std::string>>& keys);
};

}  // namespace Vantir::AppTest
