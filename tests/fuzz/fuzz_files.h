// For harnesses whose reader takes a path: a private folder for the life of the fuzzing process,
// and the input written there under the name the reader looks for.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace FuzzFiles {

// The folder, ending with '/'; made once under $TMPDIR (or /tmp) and removed at exit.
inline const std::string& Folder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvane-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) __builtin_trap();
    static const std::string made = pattern;
    std::atexit([] { std::system(("rm -rf '" + made + "'").c_str()); });
    return pattern + "/";
  }();
  return folder;
}

// Writes data[0, size) as Folder() + name (replacing it) and returns the path.
inline std::string Write(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = Folder() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
  std::fclose(f);
  return path;
}

inline void Remove(const std::string& name) { std::remove((Folder() + name).c_str()); }

}  // namespace FuzzFiles
