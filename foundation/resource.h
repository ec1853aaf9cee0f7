// Resources compiled into the program (the table generated from resources/resources.list) and
// the fallback files looked for beside the program.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir {

// The bytes of an embedded resource. Not owned: they live in the program image for the whole
// process. An empty block has data null and size 0.
class ResourceBlock {
 public:
  const uint8_t* Data() const { return data_; }
  int32_t Size() const { return size_; }

 private:
  friend bool LoadModuleResource(ResourceBlock*, const void*, const std::u16string&, const std::u16string&);
  friend bool LoadModuleResource(ResourceBlock*, const void*, int, const std::u16string&);
  const uint8_t* data_ = nullptr;
  int32_t size_ = 0;
};

// Fills `block` with the resource of the given name and type. `module` null means the program
// itself; no other module carries resources, so any other handle finds nothing. Names and types
// compare without regard to ASCII letter case; a name "#<digits>" means the numeric id. The
// block is emptied first, so a failure always leaves it empty. Any thread may call it.
bool LoadModuleResource(ResourceBlock* block, const void* module, const std::u16string& name,
                        const std::u16string& type);
// The same for a resource known by a numeric id (id > 0).
bool LoadModuleResource(ResourceBlock* block, const void* module, int id, const std::u16string& type);

// The folder of the running program, from /proc/self/exe, with a trailing '/'; empty when it
// cannot be read.
std::string ProgramFolder();

// The path of a regular file named `name` in the program's folder or one of its four nearest
// parents, nearest first; empty when there is none. `name` must be a plain file name.
std::string FindFallbackFile(const std::string& name);
// The same search starting from `folder` instead of the program's folder.
std::string FindFallbackFileFrom(const std::string& folder, const std::string& name);

}  // namespace Vantir
