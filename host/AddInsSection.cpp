#include "AddInsSection.h"

#include <string>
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

QString AddInsSection::Value(const QString& key) {
  return QString::fromStdString(ReadProfileString(kFile, kSection, key.toStdString()).value_or(""));
}

bool AddInsSection::Write(const QString& key, const QString& value) {
  return WriteProfileString(kFile, kSection, key.toStdString(), value.toStdString());
}

}  // namespace tarvix
