/*
 * Tries the current directory, then the exe's folder, in the same two buffers, so a failed first
 * place is overwritten or cleared before the caller reads them.
 */
#include "app/cfg_location.h"

#include <cstring>

namespace {

constexpr size_t kNameLength = sizeof kCfgFileName - 1;

// Puts folder (its first length bytes, then a '\' when addSlash) and folder
// + plix.cfg into the outputs; false, with both empty, when they do not fit.
bool Place(const char* from, size_t length, bool addSlash, char* folder, char* path, size_t room) {
  const size_t folderLength = length + (addSlash ? 1 : 0);
  // path is the longer output, so this one check covers folder too: "C:\ab" needs 5 + 1 + 8 + 1 =
  // 15 bytes.
  if (folderLength + kNameLength + 1 > room) {
    folder[0] = path[0] = '\0';
    return false;
  }
  std::memcpy(folder, from, length);
  if (addSlash) folder[length] = '\\';
  folder[folderLength] = '\0';
  std::memcpy(path, folder, folderLength);
  std::memcpy(path + folderLength, kCfgFileName, kNameLength + 1);
  return true;
}

}  // namespace

bool LocateCfg(const char* currentDir, const char* exePath, bool (*exists)(const char* path),
               char* folder, char* path, size_t room) {
  if (room == 0) return false;
  if (currentDir) {
    const size_t length = std::strlen(currentDir);
    // The length test comes first, as an empty string has no last byte to read.
    const bool addSlash = length == 0 || currentDir[length - 1] != '\\';
    if (Place(currentDir, length, addSlash, folder, path, room) && exists(path)) return true;
  }
  // With exePath null, nothing of the first try may remain.
  folder[0] = path[0] = '\0';
  if (!exePath) return false;
  const char* slash = std::strrchr(exePath, '\\');
  const size_t length = slash ? static_cast<size_t>(slash - exePath) + 1 : std::strlen(exePath);
  return Place(exePath, length, false, folder, path, room) && exists(path);
}
