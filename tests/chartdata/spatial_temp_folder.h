// A fresh temporary folder for one spatial-store test, removed with its contents afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Vantir {

class SpatialTempFolder {
 public:
  SpatialTempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-spatial-XXXXXX").string();
    if (char* made = ::mkdtemp(tmpl.data())) path_ = made;
  }
  ~SpatialTempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  SpatialTempFolder(const SpatialTempFolder&) = delete;
  SpatialTempFolder& operator=(const SpatialTempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace Vantir
