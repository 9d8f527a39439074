#include "AddInsSection.h"

#include <string>
#include <utility>
#include <vector>

#include "Profile.h"

namespace tarvix {

namespace {

constexpr char kFile[] = "VB.INI";
constexpr char kSection[] = "Add-Ins32";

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

}  // namespace tarvix
