#include "AddInsSection.h"

#include <string>
#include <vector>

#include "PrivateProfile.h"
#include "Windows1252.h"

namespace tarvix {

namespace {

constexpr char kFile[] = "VB.INI";
constexpr char kSection[] = "Add-Ins32";

std::string Ansi(const QString& text) {
  return Utf8ToWindows1252(text.toStdString());
}

QString FromAnsi(const char* text) {
  return QString::fromStdString(Windows1252ToUtf8(text));
}

// The profile functions cut what does not fit, so the buffer grows until everything does.
std::vector<char> Read(const char* key) {
  std::vector<char> buffer(1024);
  for (;;) {
    const auto size = static_cast<std::uint32_t>(buffer.size());
    const std::uint32_t copied =
        GetPrivateProfileStringA(kSection, key, "", buffer.data(), size, kFile);
    if (copied + 2 < size) {
      return buffer;
    }
    buffer.assign(buffer.size() * 4, '\0');
  }
}

}  // namespace

QStringList AddInsSection::Keys() {
  const std::vector<char> names = Read(nullptr);
  QStringList keys;
  for (const char* name = names.data(); *name != '\0';
       name += std::char_traits<char>::length(name) + 1) {
    keys.append(FromAnsi(name));
  }
  return keys;
}

QString AddInsSection::Value(const QString& key) {
  return FromAnsi(Read(Ansi(key).c_str()).data());
}

bool AddInsSection::Write(const QString& key, const QString& value) {
  return WritePrivateProfileStringA(kSection, Ansi(key).c_str(), Ansi(value).c_str(), kFile);
}

}  // namespace tarvix
