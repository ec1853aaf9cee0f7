// File-system helpers on POSIX calls. Deletion and recursive listing work relative to open
// directory descriptors with O_NOFOLLOW, so a symbolic link (even one swapped in while we work)
// is removed or skipped as a link and never followed.
#include "foundation/file_system.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/resource.h"
#include "foundation/text_convert.h"

namespace Vantir {

namespace {

bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

// A directory entry as the listing needs it.
struct Entry {
  std::string name;
  bool realDir = false;   // a directory itself, not a link to one
  bool countsAsDir = false;  // a directory or a link to one
};

// Entries of the directory open at `fd` (the descriptor stays open), "." and ".." left out.
// False when the directory cannot be read.
bool ReadEntries(int fd, std::vector<Entry>& out) {
  const int dupFd = ::dup(fd);
  if (dupFd < 0) return false;
  DIR* d = ::fdopendir(dupFd);
  if (!d) {
    ::close(dupFd);
    return false;
  }
  ::rewinddir(d);
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    Entry entry;
    entry.name = e->d_name;
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    entry.realDir = type == DT_DIR;
    entry.countsAsDir = entry.realDir;
    if (type == DT_LNK) {
      struct stat st;
      entry.countsAsDir = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  return true;
}

// Deletes `name` relative to `dirFd`. True when it is gone afterwards.
bool DeleteAt(int dirFd, const char* name) {
  struct stat st;
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT;

  const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // Repeat until the directory is empty: entries may appear while we delete, and a pass that
    // removes nothing ends the loop so that an undeletable entry cannot make it spin.
    while (true) {
      std::vector<Entry> entries;
      if (!ReadEntries(fd, entries) || entries.empty()) break;
      size_t removed = 0;
      for (const Entry& e : entries)
        if (DeleteAt(fd, e.name.c_str())) ++removed;
      if (removed == 0) break;
    }
    ::close(fd);
  }
  return ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Wildcard match ('*' any run, '?' one unit), ASCII letters compared without case. Greedy with a
// single backtrack point, so the cost stays linear in practice.
bool WildcardMatch(const std::u16string& pat, const std::u16string& name) {
  if (pat == u"*.*" || pat == u"*") return true;
  size_t p = 0, n = 0, starP = std::u16string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == u'?' || FoldAscii(pat[p]) == FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == u'*') ++p;
  return p == pat.size();
}

bool Full(const std::vector<std::u16string>& out, int32_t maxCount) {
  return maxCount > 0 && out.size() >= static_cast<size_t>(maxCount);
}

// Lists the directory open at `fd` whose path (with trailing separator, or empty) is `base`.
void FindIn(int fd, const std::u16string& base, const std::u16string& pattern, std::vector<std::u16string>& out,
            int kind, bool recurse, int32_t maxCount) {
  std::vector<Entry> entries;
  if (!ReadEntries(fd, entries)) return;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  for (const Entry& e : entries) {
    if (Full(out, maxCount)) return;
    if ((kind == kFindFiles && e.countsAsDir) || (kind == kFindDirectories && !e.countsAsDir)) continue;
    const std::u16string wname = Utf8ToWide(e.name);
    if (WildcardMatch(pattern, wname)) out.push_back(base + wname);
  }
  if (!recurse) return;
  for (const Entry& e : entries) {
    if (Full(out, maxCount)) return;
    if (!e.realDir) continue;
    const int sub = ::openat(fd, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    FindIn(sub, base + Utf8ToWide(e.name) + u'/', pattern, out, kind, recurse, maxCount);
    ::close(sub);
  }
}

// `path` without trailing separators (a lone "/" stays).
std::string StripTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool CopyFileContents(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // Written beside the destination first, so that a failed copy never leaves a cut file there.
  const std::string tmp = to + ".moving";
  const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), to.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

struct ModuleSearch {
  std::string name;
  std::string path;
};

int MatchModule(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  if (!info->dlpi_name || !*info->dlpi_name) return 0;
  const std::string full = info->dlpi_name;
  const size_t slash = full.rfind('/');
  const std::string file = slash == std::string::npos ? full : full.substr(slash + 1);
  if (file == search->name || file.rfind(search->name + ".so", 0) == 0) {
    search->path = full;
    return 1;
  }
  return 0;
}

}  // namespace

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

int PathKind(const std::u16string& path, bool* isEmptyDir) {
  if (isEmptyDir) *isEmptyDir = true;
  if (path.empty()) return -1;
  const std::string p = WideToUtf8(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return -1;
  if (!S_ISDIR(st.st_mode)) return 0;
  if (isEmptyDir) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<Entry> entries;
    if (fd >= 0) {
      ReadEntries(fd, entries);
      ::close(fd);
    }
    *isEmptyDir = entries.empty();
  }
  return 1;
}

bool MakeDirectory(const std::string& path) { return !path.empty() && ::mkdir(path.c_str(), 0777) == 0; }

bool MovePath(const std::string& from, const std::string& to) {
  if (from == to || from.empty() || to.empty()) return false;
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!CopyFileContents(from, to)) return false;
  ::unlink(from.c_str());
  return true;
}

void DeleteTree(const std::string& path) {
  if (path.empty()) return;
  // A trailing separator would make the kernel resolve a final symbolic link: take it off.
  const std::string p = StripTrailingSeparators(path);
  if (p == "/") return;
  DeleteAt(AT_FDCWD, p.c_str());
}

void DeleteTreeW(const std::u16string& path) { DeleteTree(WideToUtf8(path)); }

void FindFiles(const std::u16string& dir, const std::u16string& pattern, std::vector<std::u16string>& out, int kind,
               bool recurse, int32_t maxCount) {
  if (kind < 0 || kind > 2 || pattern.empty() || pattern == u"." || pattern == u"..") return;
  if (Full(out, maxCount)) return;
  std::u16string base = dir;
  if (!base.empty() && !IsSep(base.back())) base += u'/';
  const std::string open = base.empty() ? "." : WideToUtf8(base);
  const int fd = ::open(open.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  FindIn(fd, base, pattern, out, kind, recurse, maxCount);
  ::close(fd);
}

std::u16string ModuleDirectory(const std::u16string& name) {
  if (name.empty()) return Utf8ToWide(ProgramFolder());
  ModuleSearch search{WideToUtf8(name), {}};
  ::dl_iterate_phdr(MatchModule, &search);
  if (search.path.empty()) return {};
  return DirectoryOfPath(Utf8ToWide(search.path));
}

std::string ModuleDirectoryUtf8(const std::string& name) { return WideToUtf8(ModuleDirectory(Utf8ToWide(name))); }

std::u16string DirectoryOfPath(const std::u16string& path) {
  if (path.empty()) return {};
  size_t prefix = 0;
  if (path.size() >= 2 && path[1] == u':' &&
      ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')))
    prefix = 2;
  if (prefix < path.size() && IsSep(path[prefix])) ++prefix;
  size_t cut = prefix;
  char16_t sep = u'/';
  for (size_t i = path.size(); i > prefix; --i) {
    if (IsSep(path[i - 1])) {
      cut = i - 1;
      sep = path[i - 1];
      break;
    }
  }
  std::u16string out = path.substr(0, cut);
  if (!out.empty() && !IsSep(out.back())) out += sep;
  return out;
}

}  // namespace Vantir
