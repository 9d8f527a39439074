/*
 * Works out where a profile file lies, from environment variables and, when HOME gives nothing,
 * the user's password entry. ProfilePath returns a name with a slash unchanged and puts other
 * names in the folder that WindowsDirectory picks. The create flag passes through both, but only
 * the configuration folder is ever made; one named by WINDIR is returned without a check that it
 * exists.
 */
#include "WindowsDirectory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarvix {
namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, which also lets WindowsDirectory call front() on the
  // result.
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  return std::string(value);
}

std::optional<std::string> HomeDirectory() {
  if (auto home = Environment("HOME")) {
    return home;
  }
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return std::string(entry->pw_dir);
  }
  return std::nullopt;
}

// Makes every missing folder of `path`; 0700, as configuration folders are made private.
bool MakeFolders(const std::string& path) {
  // For "/home/u/.config" the prefixes are "/home", "/home/u" and the whole path, parents first as
  // mkdir needs. The search starts at 1 to step over the root slash.
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
    if (at == std::string::npos) {
      return true;
    }
  }
}

}  // namespace

std::optional<std::string> WindowsDirectory(bool create) {
  // Relative values are ignored, so that the folder does not depend on the working folder.
  if (auto windows = Environment("WINDIR"); windows && windows->front() == '/') {
    return windows;
  }
  std::optional<std::string> config = Environment("XDG_CONFIG_HOME");
  if (!config || config->front() != '/') {
    const auto home = HomeDirectory();
    if (!home) {
      return std::nullopt;
    }
    config = *home + "/.config";
  }
  std::string folder = *config + "/tarvix";
  if (create && !MakeFolders(folder)) {
    return std::nullopt;
  }
  return folder;
}

std::optional<std::string> ProfilePath(const char* fileName, bool create) {
  if (fileName == nullptr || *fileName == '\0') {
    return std::nullopt;
  }
  if (std::strchr(fileName, '/') != nullptr) {
    return std::string(fileName);
  }
  auto folder = WindowsDirectory(create);
  if (!folder) {
    return std::nullopt;
  }
  return *folder + "/" + fileName;
}

}  // namespace tarvix
