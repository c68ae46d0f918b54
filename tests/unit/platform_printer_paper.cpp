// What a printer makes of its bytes: the pages of a PDF listing and the text form of a file.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/posix/file_port.hpp"
#include "platform/posix/printer_paper.hpp"

namespace vortanex::platform {
namespace {

// The cast keeps bytes above 127 as they are where char is signed: 0xC9 arrives as 201, not as a
// negative number.
Paper paper_fed(std::string_view bytes) {
  Paper paper;
  for (const char byte : bytes) paper.feed(static_cast<std::uint8_t>(byte));
  return paper;
}

// Each page as its lines of text, from its characters' places.
std::vector<std::vector<std::string>> lines_of(const std::vector<PrintedPage>& pages) {
  // A line is filled with spaces up to the character's column, and a later character in the same
  // place replaces the earlier one. Empty lines at the end are dropped, so a blank page compares
  // equal to {}.
  std::vector<std::vector<std::string>> result;
  for (const PrintedPage& page : pages) {
    std::vector<std::string> lines(static_cast<std::size_t>(page.lines));
    for (const PlacedCharacter& character : page.characters) {
      std::string& line = lines.at(static_cast<std::size_t>(character.line));
      if (line.size() <= static_cast<std::size_t>(character.column)) line.resize(character.column + 1, ' ');
      line[static_cast<std::size_t>(character.column)] = static_cast<char>(character.code);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    result.push_back(lines);
  }
  return result;
}

// The length is given because the third byte is a NUL, at which a plain C string would end. The
// six bytes are ESC, C, NUL, 11, CR and LF: 11 inches of 6 lines make the 66 checked below.
constexpr std::string_view set_up_line("\x1b" "C\0\x0b\r\n", 6);

TEST(PrinterPaper, TheSetUpLineGivesAnElevenInchPageAndALineEnd) {
  const auto pages = paper_fed(std::string(set_up_line) + "  Loop\r\n\r\nrule").pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].lines, 66);
  EXPECT_EQ(lines_of(pages)[0], (std::vector<std::string>{"", "  Loop", "", "rule"}));
}

TEST(PrinterPaper, FormLengthLineFeedsAndFormFeedsMakePages) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::vector<std::string>> pages;
    int lines;
  } cases[] = {
      {"nothing printed: one blank page", "", {{}}, 66},
      {"a line feed past the form", std::string("\x1b" "C\x02", 3) + "a\r\nb\r\nc", {{"a", "b"}, {"c"}}, 2},
      {"the form length in inches", std::string("\x1b" "C\0\x01", 4) + std::string(6, '\n') + "x", {{}, {"x"}}, 6},
      {"a form feed, in the first column", "ab\x0c" "c", {{"ab"}, {"c"}}, 66},
      {"a form feed at the end leaves no blank page", "a\x0c", {{"a"}}, 66},
      {"a reset: eleven inches again", std::string("\x1b" "C\x02\x1b@", 5) + "a", {{"a"}}, 66},
      {"a backspace and an unknown command", "ab\x08" "c\x1bxd\x07", {{"acd"}}, 66},
      {"a tab", "a\tb", {{"a       b"}}, 66},
      {"the 81st character on the next line", std::string(81, 'x'), {{std::string(80, 'x'), "x"}}, 66},
  };
  for (const auto& c : cases) {
    // Even no bytes at all give one page, so back() has something to look at. With a form of one
    // inch, six line feeds use up its 6 lines and "x" lands on page two.
    const auto pages = paper_fed(c.bytes).pages();
    EXPECT_EQ(lines_of(pages), c.pages) << c.name;
    EXPECT_EQ(pages.back().lines, c.lines) << c.name;
  }
}

// Looks at the characters themselves, since lines_of() would show only the underscore.
TEST(PrinterPaper, OverstruckCharactersAreBothPrinted) {
  const auto pages = paper_fed("a\x08_").pages();
  ASSERT_EQ(pages[0].characters.size(), 2u);
  EXPECT_EQ(pages[0].characters[0].column, pages[0].characters[1].column);
}

TEST(TextForm, KeepsTheCharactersAndLineFeedsOnly) {
  TextForm text;
  std::string kept;
  for (const char byte : std::string(set_up_line) + "Loop\r\n\xc9\xcd\x1b" "C\x05\tx\x08\x0c")
    kept += text.feed(static_cast<std::uint8_t>(byte));
  // Of the set-up line only its line feed is left. ESC C goes together with its parameter byte,
  // the carriage return and backspace vanish, tab and form feed stay, and the two box-drawing
  // bytes come out as UTF-8.
  EXPECT_EQ(kept, "\nLoop\n╔═\tx\f");
}

// The number goes before a final ".pdf" if a name stands in front of it, otherwise at the end:
// ".pdf" becomes ".pdf-2", and the dot in the folder "my.docs" plays no part.
TEST(PdfDocuments, AreNumberedFromTheSecondOn) {
  const struct {
    const char* path;
    int number;
    const char* expected;
  } cases[] = {{"design.pdf", 1, "design.pdf"},          {"design.pdf", 2, "design-2.pdf"},
               {"/home/me/design.pdf", 12, "/home/me/design-12.pdf"}, {"listing", 3, "listing-3"},
               {"my.docs/listing", 2, "my.docs/listing-2"},  {".pdf", 2, ".pdf-2"},
               {"a.b.pdf", 2, "a.b-2.pdf"}};
  for (const auto& c : cases) EXPECT_EQ(numbered_path(c.path, c.number), c.expected) << c.path;
}

}  // namespace
}  // namespace vortanex::platform
