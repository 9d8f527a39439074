/*
 * Checks how a Basic module is taken out of the XML that LibreOffice stores it in, and how text is
 * put back. Open sorts a file into one of three outcomes: decoded, not a stored module at all, or
 * malformed with a problem and its offset. For a decoded one, Source gives the text without
 * entities and FileOffset leads from a place in it to the place in the file. Most files are made
 * by Stored, so offsets into the content are shifted by the length of kHead.
 */
#include "StoredModule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tarvix::StoredModule;
using tarvix::StoredModuleOutcome;

// As LibreOffice writes a module: declaration, document type, the element on the third line.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE script:module PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" "
    "\"module.dtd\">\n"
    "<script:module xmlns:script=\"http://openoffice.org/2000/script\" script:name=\"Module1\" "
    "script:language=\"StarBasic\">";
const std::string kTail = "</script:module>\n";

std::string Stored(const std::string& content) {
  return kHead + content + kTail;
}

TEST(StoredModule, DecodesTheSourceOfWhatLibreOfficeStores) {
  struct Case {
    const char* name;
    std::string file;
    std::string source;
  };
  // The later rows hold what a plain search for the tag would trip over: the tag's name inside a
  // comment, a > inside an attribute value or a quoted entity value, and a blank before the > of
  // the end tag.
  const Case cases[] = {
      {"as LibreOffice writes it",
       Stored("Sub Main\n\tMsgBox &quot;It&apos;s &lt;1&gt; &amp; more&quot;\nEnd Sub\n"),
       "Sub Main\n\tMsgBox \"It's <1> & more\"\nEnd Sub\n"},
      {"empty", Stored(""), ""},
      {"empty element", kHead.substr(0, kHead.size() - 1) + "/>\n", ""},
      {"numeric entities", Stored("a&#x0d;&#10;&#xE9;&#233;&#x1F600;"),
       "a\r\n\xc3\xa9\xc3\xa9\xf0\x9f\x98\x80"},
      {"byte order mark, comments and no document type",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- <script:module> -->\r\n<?pi x?>"
       "<script:module script:name=\"a>b\">x</script:module >",
       "x"},
      {"document type with an internal subset",
       "<?xml version=\"1.0\"?><!DOCTYPE script:module [<!ENTITY e \"v>\">]>"
       "<script:module>y</script:module>",
       "y"},
      {"raw line ends kept", Stored("a\r\nb\rc"), "a\r\nb\rc"},
  };
  for (const Case& c : cases) {
    const StoredModule::Opening opening = StoredModule::Open(c.file);
    // Stops the test here on any other outcome, so the source is compared only for a module that
    // was decoded.
    ASSERT_EQ(opening.Outcome, StoredModuleOutcome::Decoded) << c.name << ": " << opening.Problem;
    EXPECT_EQ(opening.Module.Source(), c.source) << c.name;
  }
}

TEST(StoredModule, TakesOtherTextForPlainSource) {
  // None of these is malformed, only something else: a declaration that is not at the very start
  // or not complete, another element, or a longer name that merely begins with script:module.
  const char* const files[] = {
      "",
      "Sub Main\n  MsgBox \"<?xml \"\nEnd Sub\n",
      "<?xml version=\"1.0\"?><library:library/>",
      "<?xml version=\"1.0\"?><script:modules>x</script:modules>",
      "<?xml version=\"1.0\"?><!-- never ends <script:module>",
      "<?xmlx?><script:module>x</script:module>",
      "<?xml",
      " <?xml version=\"1.0\"?><script:module>x</script:module>",
  };
  for (const char* file : files) {
    EXPECT_EQ(StoredModule::Open(file).Outcome, StoredModuleOutcome::NotStored) << file;
  }
}

TEST(StoredModule, RefusesASourceItCannotDecodeAndSaysWhere) {
  struct Case {
    std::string content;
    std::size_t offset;  // into the content; the start tag's offset for a missing end
    const char* problem;
  };
  const char* const kBadEntity = "has an entity that names no character";
  // The offset is that of the & or < where the trouble starts. The numbers refused are control
  // characters XML does not allow, a surrogate (D800) and values beyond 10FFFF. Signs, missing
  // digits and a capital X are no valid notation, and nbsp is not among the names XML defines
  // itself.
  const Case cases[] = {
      {"ab&nbsp;", 2, kBadEntity},
      {"&#0;", 0, kBadEntity},
      {"&#x1;", 0, kBadEntity},
      {"&#xD800;", 0, kBadEntity},
      {"&#x110000;", 0, kBadEntity},
      {"&#99999999999;", 0, kBadEntity},
      {"&#-65;", 0, kBadEntity},
      {"&#+65;", 0, kBadEntity},
      {"&#;", 0, kBadEntity},
      {"&#x;", 0, kBadEntity},
      {"&#65x;", 0, kBadEntity},
      {"&#X41;", 0, kBadEntity},
      {"x &amp y", 2, kBadEntity},
      {"&;", 0, kBadEntity},
      {"a<!-- c -->", 1, "holds markup inside its source"},
      {"<![CDATA[x]]>", 0, "holds markup inside its source"},
      {"a</script:modules>", 1, "holds markup inside its source"},
  };
  for (const Case& c : cases) {
    const StoredModule::Opening opening = StoredModule::Open(Stored(c.content));
    EXPECT_EQ(opening.Outcome, StoredModuleOutcome::Malformed) << c.content;
    EXPECT_EQ(opening.ProblemOffset, kHead.size() + c.offset) << c.content;
    EXPECT_EQ(opening.Problem, c.problem) << c.content;
  }
  // When an end is missing there is no single bad place in the content, so the start of the
  // element is reported.
  const std::size_t element = kHead.find("<script:module");
  const std::pair<std::string, const char*> unfinished[] = {
      {kHead + "Sub Main", "has no end tag"},
      {kHead + "x</script:module", "has no end tag"},
      {kHead.substr(0, kHead.size() - 1), "has a start tag that does not end"},
  };
  for (const auto& [file, problem] : unfinished) {
    const StoredModule::Opening opening = StoredModule::Open(file);
    EXPECT_EQ(opening.Outcome, StoredModuleOutcome::Malformed) << file;
    EXPECT_EQ(opening.ProblemOffset, element) << file;
    EXPECT_EQ(opening.Problem, problem) << file;
  }
}

TEST(StoredModule, PutsEachSourceOffsetBackInTheFile) {
  // Source: M s g " a " & b ; the entities are 6, 6 and 5 bytes long in the file.
  const std::string content = "Msg&quot;a&quot;&amp;b";
  const StoredModule::Opening opening = StoredModule::Open(Stored(content));
  ASSERT_EQ(opening.Module.Source(), "Msg\"a\"&b");
  // Each entity is one character of the source, so the a at 4 lies at 3 + 6 = 9 and the b at 7
  // lies at 16 + 5 = 21. Offset 8 is the end of the source and has a place in the file too.
  const std::pair<std::size_t, std::size_t> offsets[] = {
      {0, 0}, {3, 3}, {4, 9}, {5, 10}, {6, 16}, {7, 21}, {8, 22},
  };
  for (const auto& [source, file] : offsets) {
    EXPECT_EQ(opening.Module.FileOffset(source), kHead.size() + file) << source;
  }
}

TEST(StoredModule, EncodesAsLibreOfficeWritesAndDecodesItBack) {
  // The CR has to be written as an entity, because an XML parser turns a raw CR LF into a single
  // LF. An & is encoded even where it already looks like an entity; otherwise the text &amp; would
  // come back as &.
  const std::pair<std::string, std::string> cases[] = {
      {"MsgBox \"Hi\" , vbCritical", "MsgBox &quot;Hi&quot; , vbCritical"},
      {"a & b < c > d 'e", "a &amp; b &lt; c &gt; d &apos;e"},
      {"line\r\nnext\ttab", "line&#x0d;\nnext\ttab"},
      {"Gr\xc3\xbc\xc3\x9f"
       "e",
       "Gr\xc3\xbc\xc3\x9f"
       "e"},
      {"&amp;", "&amp;amp;"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(StoredModule::Encode(text), encoded) << text;
    EXPECT_EQ(StoredModule::Open(Stored(encoded)).Module.Source(), text) << text;
  }
}

}  // namespace
