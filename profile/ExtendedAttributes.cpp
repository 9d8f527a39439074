#include "ExtendedAttributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace tarvix {
namespace {

// The size is asked first; when the list or value grows in between, the call says so and is
// asked again.
template <class Call>
std::optional<std::string> Fetch(Call call) {
  for (;;) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) {
      return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const ssize_t got = call(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return bytes;
    }
    if (errno != ERANGE) {
      return std::nullopt;
    }
  }
}

// A file system without extended attributes has none to copy.
std::optional<std::vector<std::string>> Names(int fd) {
  const auto list =
      Fetch([fd](char* data, std::size_t size) { return flistxattr(fd, data, size); });
  if (!list) {
    return errno == ENOTSUP ? std::optional(std::vector<std::string>()) : std::nullopt;
  }
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list->size();) {
    const std::size_t end = list->find('\0', at);
    names.push_back(list->substr(at, end - at));
    at = end == std::string::npos ? list->size() : end + 1;
  }
  return names;
}

std::optional<std::string> Value(int fd, const std::string& name) {
  return Fetch(
      [&](char* data, std::size_t size) { return fgetxattr(fd, name.c_str(), data, size); });
}

}  // namespace

bool CopyExtendedAttributes(int from, int to) {
  const auto wanted = Names(from);
  const auto present = Names(to);
  if (!wanted || !present) {
    return false;
  }
  for (const auto& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
        fremovexattr(to, name.c_str()) != 0) {
      return false;
    }
  }
  for (const auto& name : *wanted) {
    const auto value = Value(from, name);
    if (!value) {
      return false;
    }
    // A label the new file got already need not be set, which the system's policy may forbid.
    if (Value(to, name) != value &&
        fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace tarvix
