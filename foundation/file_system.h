// File-system helpers: existence and kind of a path, one-level directory creation, moving, deleting
// whole trees, listing directory entries, and the folder of a loaded module. Engine-facing functions
// take UTF-8 paths; the listing and path-splitting functions work on UTF-16 ("wide") paths. Symbolic
// links are never followed when deleting or when descending into subdirectories. Paths use '/';
// '\' is accepted as a separator where paths are split. Safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantir {

// True when the path names an existing file or directory; false for an empty path.
bool FileExists(const std::string& path);

// -1 missing (or empty path), 0 file, 1 directory. When `isEmptyDir` is given it is set to true
// first and, for a directory, to whether the directory has no entries.
int PathKind(const std::u16string& path, bool* isEmptyDir = nullptr);

// Creates one directory level (the parent must exist). True on success.
bool MakeDirectory(const std::string& path);

// Moves a file or directory, replacing an existing destination file. Across file systems a file
// is copied and the source deleted. False when both paths are the same string or the move fails.
bool MovePath(const std::string& from, const std::string& to);

// Deletes a file, a symbolic link (never its target) or a directory with everything in it.
// Directories are emptied until no entry is left. Whatever cannot be deleted stays; nothing is
// reported. An empty path or "/" does nothing.
void DeleteTree(const std::string& path);
void DeleteTreeW(const std::u16string& path);

// Entry kinds for FindFiles.
enum FindKind : int { kFindAll = 0, kFindFiles = 1, kFindDirectories = 2 };

// Appends the full paths (dir + '/' + name) of the entries of `dir` whose names match `pattern`
// (wildcards '*' and '?', letter case ignored; "*.*" matches every name). `kind` 0 keeps every
// entry, 1 files only, 2 directories only (a symbolic link counts as what it points to). With
// `recurse` the subdirectories are searched too, after the directory's own entries; symbolic links
// to directories are not descended into. Names are taken in byte order within a directory.
// `maxCount` > 0 stops once `out` holds that many paths. Nothing happens for a kind above 2, an
// empty pattern, "." or "..".
void FindFiles(const std::u16string& dir, const std::u16string& pattern, std::vector<std::u16string>& out, int kind,
               bool recurse, int32_t maxCount);

// Folder of a loaded module with a trailing '/': the program itself for an empty name, else the
// loaded shared object whose file name is `name` (or starts with `name` + ".so"). Empty when no
// such module is loaded.
std::u16string ModuleDirectory(const std::u16string& name);
std::string ModuleDirectoryUtf8(const std::string& name);

// Folder part of a path with a trailing separator: "dir/file.txt" gives "dir/", "file.txt" gives
// "", "C:\dir\f" gives "C:\dir\". A drive prefix ("C:") and a leading separator are kept.
std::u16string DirectoryOfPath(const std::u16string& path);

}  // namespace Vantir
