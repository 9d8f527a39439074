#include "AddInsSection.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Profile.h"
#include "ProfileLock.h"

namespace tarvix {

namespace {

constexpr char kFile[] = "VB.INI";
constexpr char kSection[] = "Add-Ins32";
constexpr char kMissing[] = "NotFound";
constexpr char kRegistered[] = "0";

}  // namespace

QStringList AddInsSection::Keys() {
  QStringList keys;
  for (const auto& name : ProfileKeys(kFile, kSection).value_or(std::vector<std::string>())) {
    keys.append(QString::fromStdString(name));
  }
  return keys;
}

QStringList AddInsSection::KeysWith(const QString& value) {
  const std::string wanted = value.toStdString();
  QStringList keys;
  for (const auto& [key, entry] :
       ProfileEntries(kFile, kSection)
           .value_or(std::vector<std::pair<std::string, std::string>>())) {
    if (entry == wanted) {
      keys.append(QString::fromStdString(key));
    }
  }
  return keys;
}

bool AddInsSection::Write(const QString& key, const QString& value) {
  return WriteProfileString(kFile, kSection, key.toStdString(), value.toStdString());
}

bool AddInsSection::Register(const QString& key) {
  const std::string name = key.toStdString();
  // The read and the write it decides on are one step under the file's lock, so that a value
  // another program writes between them is not overwritten.
  const ProfileLock lock(kFile);
  const std::optional<std::string> value = ReadProfileString(kFile, kSection, name);
  if (value && *value != kMissing) {
    return true;
  }
  return WriteProfileString(kFile, kSection, name, kRegistered);
}

}  // namespace tarvix
