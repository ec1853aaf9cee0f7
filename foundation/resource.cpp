// Lookup in the embedded resource table and the search for fallback files beside the program.
#include "foundation/resource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>

#include "platform/resource_table.h"

namespace Vantir {
namespace {

// Finds resources by scanning the embedded table, and finds fallback files by walking up the
// folder tree. A textual name that encodes a number is passed on to the lookup by id; both lookups
// then share the type comparison and the final check of the row. The file search starts from the
// program's own folder or from one the caller gives, and needs no state between calls.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Table names and types are ASCII identifiers; a UTF-16 unit outside ASCII therefore never
// matches, which spares a full conversion here.
bool SameName(const std::u16string& wanted, const char* stored) {
  if (!stored) return false;
  const size_t n = std::strlen(stored);
  if (wanted.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char16_t w = wanted[i];
    const unsigned char s = static_cast<unsigned char>(stored[i]);
    if (w >= 0x80 || s >= 0x80) return false;
    if (LowerAscii(static_cast<char>(w)) != LowerAscii(static_cast<char>(s))) return false;
  }
  return true;
}

// "#123" names the numeric id 123; 0 for anything else.
int NumericName(const std::u16string& name) {
  // The size limit allows nine digits after '#', so the sum cannot overflow. "#0" also gives 0,
  // and the caller then treats it as an ordinary textual name.
  if (name.size() < 2 || name.size() > 10 || name[0] != u'#') return 0;
  long long id = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return 0;
    id = id * 10 + (name[i] - u'0');
  }
  return (id > 0 && id <= std::numeric_limits<int>::max()) ? static_cast<int>(id) : 0;
}

bool TakeRow(const Platform::EmbeddedResource& row, const uint8_t** data, int32_t* size) {
  // Sizes are exposed as int32, so a larger row is refused rather than narrowed to a wrong or
  // negative length.
  if (!row.data || row.size == 0 || row.size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  *data = row.data;
  *size = static_cast<int32_t>(row.size);
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool LoadModuleResource(ResourceBlock* block, const void* module, const std::u16string& name,
                        const std::u16string& type) {
  if (!block) return false;
  block->data_ = nullptr;
  block->size_ = 0;
  if (module != nullptr || name.empty() || type.empty()) return false;
  const int id = NumericName(name);
  if (id > 0) return LoadModuleResource(block, module, id, type);
  Platform::EmbeddedResource row;
  for (int i = 0; Platform::EmbeddedResourceAt(i, &row); ++i) {
    // Rows that carry a numeric id are passed over here; they can be reached only through the id.
    if (row.id != 0 || !SameName(type, row.type) || !SameName(name, row.name)) continue;
    // The first matching row decides the result: if it is empty or too large the lookup fails, and
    // later rows are not tried.
    return TakeRow(row, &block->data_, &block->size_);
  }
  return false;
}

bool LoadModuleResource(ResourceBlock* block, const void* module, int id, const std::u16string& type) {
  if (!block) return false;
  block->data_ = nullptr;
  block->size_ = 0;
  if (module != nullptr || id <= 0 || type.empty()) return false;
  Platform::EmbeddedResource row;
  for (int i = 0; Platform::EmbeddedResourceAt(i, &row); ++i) {
    if (row.id != id || !SameName(type, row.type)) continue;
    return TakeRow(row, &block->data_, &block->size_);
  }
  return false;
}

std::string ProgramFolder() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink adds no terminator and cuts a long path without an error, so a completely filled
  // buffer is treated as possibly truncated and rejected.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
  buf.resize(static_cast<size_t>(n));
  const size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return {};
  return buf.substr(0, slash + 1);
}

std::string FindFallbackFile(const std::string& name) { return FindFallbackFileFrom(ProgramFolder(), name); }

std::string FindFallbackFileFrom(const std::string& folder, const std::string& name) {
  // Refusing separators and the dot names keeps each candidate directly inside the folder being
  // tried.
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return {};
  std::string dir = folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The folder itself and four parents: five places at most.
  for (int level = 0; level < 5; ++level) {
    const std::string candidate = (dir == "/" ? std::string("/") : dir + "/") + name;
    if (IsRegularFile(candidate)) return candidate;
    const size_t slash = dir.rfind('/');
    // From "/opt/app/bin" the search goes on to "/opt/app", "/opt" and "/", then stops here. A
    // relative folder such as "a/b" ends after "a", which has no slash left to cut at.
    if (slash == std::string::npos || dir == "/") break;
    dir = slash == 0 ? std::string("/") : dir.substr(0, slash);
  }
  return {};
}

}  // namespace Vantir
