#include "ProfileDocument.h"

#include <unordered_set>

#include "Windows1252.h"

namespace tarvix {
namespace {

constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kLineBreak = "\r\n";

// Code units of a file in the ANSI code page: one byte each.
struct AnsiUnits {
  std::string_view bytes;

  std::size_t Size() const { return bytes.size(); }
  char32_t operator[](std::size_t i) const { return static_cast<unsigned char>(bytes[i]); }
  char32_t Character(std::size_t i) const {
    return Windows1252Character(static_cast<unsigned char>(bytes[i]));
  }
  std::size_t Offset(std::size_t i) const { return i; }
  std::string Encode(std::string_view ansi) const { return std::string(ansi); }
  std::string Decode(std::size_t from, std::size_t to) const {
    return std::string(bytes.substr(from, to - from));
  }
};

// Code units of a UTF-16LE file after its byte-order mark. An odd last byte is no unit; it stays
// where it is, behind every unit.
struct Utf16Units {
  std::string_view bytes;

  std::size_t Size() const { return (bytes.size() - kUtf16Mark.size()) / 2; }
  char32_t operator[](std::size_t i) const {
    const std::size_t at = Offset(i);
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<char32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  }
  char32_t Character(std::size_t i) const { return (*this)[i]; }
  std::size_t Offset(std::size_t i) const { return kUtf16Mark.size() + 2 * i; }
  std::string Encode(std::string_view ansi) const {
    std::string out;
    out.reserve(2 * ansi.size());
    for (const char c : ansi) {
      const char32_t unit = Windows1252Character(static_cast<unsigned char>(c));
      out += static_cast<char>(unit & 0xFF);
      out += static_cast<char>(unit >> 8);
    }
    return out;
  }
  // Characters the code page lacks become '?', one for a surrogate pair.
  std::string Decode(std::size_t from, std::size_t to) const {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
      const char32_t unit = (*this)[i];
      if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < to && (*this)[i + 1] >= 0xDC00 &&
          (*this)[i + 1] < 0xE000) {
        ++i;
      }
      out += static_cast<char>(Windows1252Code(unit).value_or('?'));
    }
    return out;
  }
};

bool IsBlank(char32_t c) {
  return c == ' ' || c == '\t';
}
bool IsLineEnd(char32_t c) {
  return c == '\r' || c == '\n';
}

// Upper and lower case of the letters in Windows-1252, which is all the case that names in the
// ANSI code page can carry.
char32_t Folded(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
    return c + 0x20;
  }
  switch (c) {
    case 0x0152:
    case 0x0160:
    case 0x017D:
      return c + 1;
    case 0x0178:
      return 0xFF;
    default:
      return c;
  }
}

enum class LineKind { Other, Header, Key };

// One line, in code units: its text runs from `begin` to `contentEnd`, its line end to `end`.
// A header's name, or a key's name and value, without the blanks around them.
struct Line {
  std::size_t begin = 0, contentEnd = 0, end = 0;
  LineKind kind = LineKind::Other;
  std::size_t nameBegin = 0, nameEnd = 0, valueBegin = 0, valueEnd = 0;
};

template <class Units>
void Trim(const Units& units, std::size_t& begin, std::size_t& end) {
  while (begin < end && IsBlank(units[begin])) {
    ++begin;
  }
  while (end > begin && IsBlank(units[end - 1])) {
    --end;
  }
}

template <class Units>
std::size_t Find(const Units& units, char32_t wanted, std::size_t from, std::size_t to) {
  while (from < to && units[from] != wanted) {
    ++from;
  }
  return from;
}

template <class Units>
void Classify(const Units& units, Line& line) {
  std::size_t first = line.begin;
  std::size_t last = line.contentEnd;
  Trim(units, first, last);
  if (first == last || units[first] == ';') {
    return;
  }
  if (units[first] == '[') {
    line.kind = LineKind::Header;
    line.nameBegin = first + 1;
    line.nameEnd = Find(units, ']', line.nameBegin, line.contentEnd);
    Trim(units, line.nameBegin, line.nameEnd);
    return;
  }
  const std::size_t equals = Find(units, '=', first, line.contentEnd);
  if (equals == line.contentEnd) {
    return;
  }
  line.kind = LineKind::Key;
  line.nameBegin = first;
  line.nameEnd = equals;
  Trim(units, line.nameBegin, line.nameEnd);
  line.valueBegin = equals + 1;
  line.valueEnd = line.contentEnd;
  Trim(units, line.valueBegin, line.valueEnd);
}

// Calls `visit` with each line until it returns false. CR LF, LF and CR all end a line.
template <class Units, class Visit>
void ForEachLine(const Units& units, Visit visit) {
  const std::size_t size = units.Size();
  for (std::size_t at = 0; at < size;) {
    Line line;
    line.begin = at;
    while (at < size && !IsLineEnd(units[at])) {
      ++at;
    }
    line.contentEnd = at;
    if (at < size && units[at++] == '\r' && at < size && units[at] == '\n') {
      ++at;
    }
    line.end = at;
    Classify(units, line);
    if (!visit(line)) {
      return;
    }
  }
}

template <class Units>
bool SameName(const Units& units, const Line& line, std::string_view ansi) {
  if (line.nameEnd - line.nameBegin != ansi.size()) {
    return false;
  }
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (Folded(units.Character(line.nameBegin + i)) !=
        Folded(Windows1252Character(static_cast<unsigned char>(ansi[i])))) {
      return false;
    }
  }
  return true;
}

// Calls `visit` with the header of the first section named `section` and then with each of its
// key lines, until it returns false; a later header of the same name is not searched again.
// False when there is no such section.
template <class Units, class Visit>
bool ForEachKeyOf(const Units& units, std::string_view section, Visit visit) {
  bool found = false;
  bool inside = false;
  ForEachLine(units, [&](const Line& line) {
    if (line.kind == LineKind::Header) {
      if (inside) {
        return false;
      }
      if (SameName(units, line, section)) {
        found = inside = true;
        return visit(line);
      }
      return true;
    }
    return !inside || line.kind != LineKind::Key || visit(line);
  });
  return found;
}

std::string Unquoted(std::string value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

template <class Units>
std::optional<std::string> ValueIn(const Units& units, std::string_view section,
                                   std::string_view key) {
  std::optional<std::string> found;
  ForEachKeyOf(units, section, [&](const Line& line) {
    if (line.kind == LineKind::Key && SameName(units, line, key)) {
      found = Unquoted(units.Decode(line.valueBegin, line.valueEnd));
      return false;
    }
    return true;
  });
  return found;
}

// Names in the file's first spelling, each once whatever its case. All are gathered first, so
// that the set that finds the later spellings is made once at its full size; it holds positions
// in the list and folds the names only as it hashes and compares them. A file of many keys then
// takes little more time per key than a small one.
class NameList {
 public:
  template <class Units>
  void Add(const Units& units, const Line& line) {
    names_.push_back(units.Decode(line.nameBegin, line.nameEnd));
  }

  /// The positions of the names added that are not a later spelling of one before them.
  std::vector<std::size_t> Firsts() const {
    std::unordered_set<std::size_t, Hash, Same> seen(names_.size(), Hash{&names_}, Same{&names_});
    std::vector<std::size_t> firsts;
    firsts.reserve(names_.size());
    for (std::size_t at = 0; at < names_.size(); ++at) {
      if (seen.insert(at).second) {
        firsts.push_back(at);
      }
    }
    return firsts;
  }

  /// The names at `positions`, which the list gives up.
  std::vector<std::string> Take(const std::vector<std::size_t>& positions) {
    if (positions.size() == names_.size()) {
      return std::move(names_);
    }
    std::vector<std::string> taken;
    taken.reserve(positions.size());
    for (const std::size_t at : positions) {
      taken.push_back(std::move(names_[at]));
    }
    return taken;
  }
  std::vector<std::string> Take() { return Take(Firsts()); }

 private:
  static char32_t FoldedAt(const std::string& name, std::size_t i) {
    return Folded(Windows1252Character(static_cast<unsigned char>(name[i])));
  }
  struct Hash {
    const std::vector<std::string>* names;
    std::size_t operator()(std::size_t at) const {
      const std::string& name = (*names)[at];
      std::size_t hash = name.size();
      for (std::size_t i = 0; i < name.size(); ++i) {
        hash = hash * 31 + FoldedAt(name, i);
      }
      return hash;
    }
  };
  struct Same {
    const std::vector<std::string>* names;
    bool operator()(std::size_t a, std::size_t b) const {
      const std::string& one = (*names)[a];
      const std::string& other = (*names)[b];
      if (one.size() != other.size()) {
        return false;
      }
      for (std::size_t i = 0; i < one.size(); ++i) {
        if (FoldedAt(one, i) != FoldedAt(other, i)) {
          return false;
        }
      }
      return true;
    }
  };

  std::vector<std::string> names_;
};

template <class Units>
std::optional<std::vector<std::string>> KeyNamesIn(const Units& units, std::string_view section) {
  NameList names;
  const bool found = ForEachKeyOf(units, section, [&](const Line& line) {
    if (line.kind == LineKind::Key) {
      names.Add(units, line);
    }
    return true;
  });
  if (!found) {
    return std::nullopt;
  }
  return names.Take();
}

// A key's first line gives its value, as in ValueIn.
template <class Units>
std::optional<std::vector<std::pair<std::string, std::string>>> EntriesIn(
    const Units& units, std::string_view section) {
  NameList names;
  std::vector<std::string> values;
  const bool found = ForEachKeyOf(units, section, [&](const Line& line) {
    if (line.kind == LineKind::Key) {
      names.Add(units, line);
      values.push_back(Unquoted(units.Decode(line.valueBegin, line.valueEnd)));
    }
    return true;
  });
  if (!found) {
    return std::nullopt;
  }
  const std::vector<std::size_t> firsts = names.Firsts();
  std::vector<std::string> keys = names.Take(firsts);
  std::vector<std::pair<std::string, std::string>> entries;
  entries.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    entries.emplace_back(std::move(keys[i]), std::move(values[firsts[i]]));
  }
  return entries;
}

template <class Units>
std::vector<std::string> SectionNamesIn(const Units& units) {
  NameList names;
  ForEachLine(units, [&](const Line& line) {
    if (line.kind == LineKind::Header) {
      names.Add(units, line);
    }
    return true;
  });
  return names.Take();
}

template <class Units>
std::string Spliced(const Units& units, std::size_t from, std::size_t to, std::string_view ansi) {
  const std::string inserted = units.Encode(ansi);
  const std::string_view bytes = units.bytes;
  std::string out;
  out.reserve(bytes.size() + inserted.size());
  out.append(bytes.substr(0, units.Offset(from)));
  out.append(inserted);
  out.append(bytes.substr(units.Offset(to)));
  return out;
}

// A new key goes right after the section's last key line, so that comments and blank lines
// that follow it stay below it; an existing key keeps its spelling and gets the new value.
template <class Units>
std::string WithValueIn(const Units& units, std::string_view section, std::string_view key,
                        std::string_view value) {
  const std::string entry = std::string(key) + "=" + std::string(value);
  std::optional<Line> existing;
  Line last;
  const bool found = ForEachKeyOf(units, section, [&](const Line& line) {
    if (line.kind == LineKind::Key && SameName(units, line, key)) {
      existing = line;
      return false;
    }
    last = line;
    return true;
  });
  if (existing) {
    return Spliced(units, existing->nameEnd, existing->contentEnd, "=" + std::string(value));
  }
  if (found) {
    const bool broken = last.end > last.contentEnd;
    return Spliced(units, last.end, last.end,
                   (broken ? "" : std::string(kLineBreak)) + entry + std::string(kLineBreak));
  }
  const std::size_t end = units.Size();
  const bool broken = end == 0 || IsLineEnd(units[end - 1]);
  return Spliced(units, end, end,
                 (broken ? "" : std::string(kLineBreak)) + "[" + std::string(section) + "]" +
                     std::string(kLineBreak) + entry + std::string(kLineBreak));
}

}  // namespace

ProfileDocument::ProfileDocument(std::string_view bytes)
    : bytes_(bytes), utf16_(bytes.starts_with(kUtf16Mark)) {}

std::optional<std::string> ProfileDocument::Value(std::string_view section,
                                                  std::string_view key) const {
  return utf16_ ? ValueIn(Utf16Units{bytes_}, section, key)
                : ValueIn(AnsiUnits{bytes_}, section, key);
}

std::optional<std::vector<std::string>> ProfileDocument::KeyNames(std::string_view section) const {
  return utf16_ ? KeyNamesIn(Utf16Units{bytes_}, section) : KeyNamesIn(AnsiUnits{bytes_}, section);
}

std::optional<std::vector<std::pair<std::string, std::string>>> ProfileDocument::Entries(
    std::string_view section) const {
  return utf16_ ? EntriesIn(Utf16Units{bytes_}, section) : EntriesIn(AnsiUnits{bytes_}, section);
}

std::vector<std::string> ProfileDocument::SectionNames() const {
  return utf16_ ? SectionNamesIn(Utf16Units{bytes_}) : SectionNamesIn(AnsiUnits{bytes_});
}

std::string ProfileDocument::WithValue(std::string_view section, std::string_view key,
                                       std::string_view value) const {
  return utf16_ ? WithValueIn(Utf16Units{bytes_}, section, key, value)
                : WithValueIn(AnsiUnits{bytes_}, section, key, value);
}

}  // namespace tarvix
