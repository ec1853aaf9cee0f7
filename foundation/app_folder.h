// The engine's folders. The base folder is the program's folder, or the folder named by the
// environment variable CORVANE_BASE when it is set; the application folder is the base folder plus
// "Vantir.Corvane/", the data folder the application folder plus "data/". Every folder path ends
// with '/'. Process-wide, fixed on first use (or by InitAppFolder); any thread may read it.
#pragma once

#include <string>

namespace Vantir {

// (Re)computes the folders from CORVANE_BASE or the program's location. Engine start-up calls it;
// tests call it after pointing CORVANE_BASE at a fresh folder.
void InitAppFolder();

std::string GetBaseFolder();
std::string GetAppFolder();
std::string GetDataFolder();

// The path with '/' appended unless it is empty or already ends with '/' or '\'.
std::string EnsureTrailingSlash(const std::string& path);

}  // namespace Vantir
