// The terminfo reader against the recorded entries: every capability of their source
// (tests/data/terminfo/recorded.src, as infocmp prints it) reads back with the same value from the
// compiled description, and parameterised strings come out as the terminals expect them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "platform/posix/terminfo.hpp"

namespace vortanex::platform {
namespace {

// Points the library at the recorded descriptions and loads the one for `term`. Both variables are
// overwritten for the whole process and stay set afterwards, so each test makes its own call
// before it looks anything up and does not rely on what an earlier test left.
bool load_recorded(const char* term, std::string& error) {
  setenv("TERMINFO", VORTANEX_RECORDED_TERMINFO, 1);
  setenv("TERM", term, 1);
  return terminfo::load(-1, error);
}

// A capability value as infocmp spells it (\E, ^X, \054, \, ...), as bytes.
std::string unescaped(const std::string& spelled) {
  std::string bytes;
  for (std::size_t at = 0; at < spelled.size(); ++at) {
    const char c = spelled[at];
    // A caret or backslash at the very end has nothing to pair with, so it falls through to the
    // last branch and is copied as it stands.
    if (c == '^' && at + 1 < spelled.size()) {
      const char next = spelled[++at];
      // A control character is the low five bits of its letter: X is 0x58, so ^X gives 0x18. ^?
      // needs its own case because the mask would turn it into 0x1f instead of DEL.
      bytes.push_back(next == '?' ? '\x7f' : static_cast<char>(next & 0x1f));
    } else if (c == '\\' && at + 1 < spelled.size()) {
      const char next = spelled[++at];
      if (next >= '0' && next <= '7') {
        int value = 0;
        // Reads up to three octal digits, starting at the one already in `next`: \054 gives 5 * 8
        // + 4 = 44, a comma.
        for (int digits = 0; digits < 3 && at < spelled.size() && spelled[at] >= '0' && spelled[at] <= '7'; ++digits) {
          value = value * 8 + (spelled[at++] - '0');
        }
        // The digit loop stops one past the last digit, and the outer loop steps on again; without
        // this step back the character after the escape would be lost.
        --at;
        bytes.push_back(value == 0 ? '\x80' : static_cast<char>(value));  // \0 is stored as \200
      } else {
        const std::map<char, char> escapes = {{'E', '\x1b'}, {'e', '\x1b'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                              {'b', '\b'},   {'f', '\f'},   {'s', ' '}};
        const auto found = escapes.find(next);
        // A character outside the table stands for itself, which covers the escaped comma, caret
        // and backslash.
        bytes.push_back(found != escapes.end() ? found->second : next);
      }
    } else {
      bytes.push_back(c);
    }
  }
  return bytes;
}

struct Entry {
  std::map<std::string, std::string> strings;
  std::map<std::string, int> numbers;
  std::vector<std::string> flags;
};

// The entry of `term` in the recorded source.
Entry recorded_entry(const std::string& term) {
  // If the source cannot be opened, the loop never runs and the entry comes back empty; the test's
  // check on the number of strings then fails.
  std::ifstream source(std::string(VORTANEX_TEST_DATA) + "/terminfo/recorded.src");
  Entry entry;
  bool inside = false;
  for (std::string line; std::getline(source, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != '\t') {
      // Matches only at the start of the header line, and the bar closes the name, so "linux" does
      // not pick up an entry whose name merely begins with it.
      inside = line.rfind(term + "|", 0) == 0;
      continue;
    }
    if (!inside) continue;
    const std::string field = line.substr(1, line.size() - 2);  // between the tab and the final comma
    // The equals sign is looked for before the hash because a string's value may itself contain a
    // hash. Only the first one splits the field, so later ones stay in the value.
    if (const auto equals = field.find('='); equals != std::string::npos) {
      entry.strings[field.substr(0, equals)] = unescaped(field.substr(equals + 1));
    } else if (const auto hash = field.find('#'); hash != std::string::npos) {
      // Base 0 lets the prefix decide, so both 256 and 0x100 read as 256.
      entry.numbers[field.substr(0, hash)] = std::stoi(field.substr(hash + 1), nullptr, 0);
    } else {
      entry.flags.push_back(field);
    }
  }
  return entry;
}

class RecordedEntry : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordedEntry, ReadsBackEveryCapabilityOfItsSource) {
  std::string error;
  ASSERT_TRUE(load_recorded(GetParam(), error)) << error;
  const Entry entry = recorded_entry(GetParam());
  // Guards the loops below, which would pass without checking anything if the entry were missing
  // or barely parsed.
  ASSERT_GT(entry.strings.size(), 50u);
  for (const auto& flag : entry.flags) EXPECT_TRUE(terminfo::flag_capability(flag.c_str())) << flag;
  for (const auto& [name, value] : entry.numbers) EXPECT_EQ(terminfo::number_capability(name.c_str()), value) << name;
  for (const auto& [name, value] : entry.strings) EXPECT_EQ(terminfo::raw_string_capability(name.c_str()), value) << name;
  // A lookup that finds nothing answers false, -1 or an empty string according to its kind, and a
  // made-up name is treated no differently.
  EXPECT_FALSE(terminfo::flag_capability("hc"));
  EXPECT_EQ(terminfo::number_capability("pb"), -1);
  EXPECT_EQ(terminfo::raw_string_capability("mc5p"), "");
  EXPECT_EQ(terminfo::raw_string_capability("not-a-capability"), "");
}

// GoogleTest allows only letters, digits and underscores in these names, hence the spelling
// without a hyphen.
INSTANTIATE_TEST_SUITE_P(Terminals, RecordedEntry, ::testing::Values("xterm-256color", "linux"),
                         [](const auto& info) { return std::string(info.param) == "linux" ? "linux" : "xterm256color"; });

TEST(Terminfo, FillsInParametersAndDropsPadding) {
  std::string error;
  ASSERT_TRUE(load_recorded("xterm-256color", error)) << error;
  // Rows and columns are passed counting from 0 and come out counting from 1.
  EXPECT_EQ(terminfo::with_parameters("cup", 4, 9), "\x1b[5;10H");
  EXPECT_EQ(terminfo::with_parameters("hpa", 0), "\x1b[1G");
  EXPECT_EQ(terminfo::with_parameters("ech", 12), "\x1b[12X");
  // The three colours take three forms: 3 gives 30 + 3, 10 gives 90 + 2, and 200 is written out in
  // the indexed form.
  EXPECT_EQ(terminfo::with_parameters("setaf", 3), "\x1b[33m");
  EXPECT_EQ(terminfo::with_parameters("setaf", 10), "\x1b[92m");
  EXPECT_EQ(terminfo::with_parameters("setaf", 200), "\x1b[38;5;200m");
  EXPECT_EQ(terminfo::with_parameters("Ss", 3), "\x1b[3 q");
  // Only two parameters are given; the colour components left out come out as zero.
  EXPECT_EQ(terminfo::with_parameters("initc", 1, 0), "\x1b]4;1;rgb:00/00/00\x1b\\");
  // Formats of other terminals: printf widths, arithmetic, characters.
  EXPECT_EQ(terminfo::filled("\x1b[%p1%03d;%p2%{32}%+%c", 7, 1), "\x1b[007;!");
  // The same nested conditional is run down each of its paths: 9 exceeds 8, 6 exceeds only 4, and
  // 2 reaches the final else.
  EXPECT_EQ(terminfo::filled("%?%p1%{8}%>%t>%e%p1%{4}%>%t=%e<%;", 9), ">");
  EXPECT_EQ(terminfo::filled("%?%p1%{8}%>%t>%e%p1%{4}%>%t=%e<%;", 6), "=");
  EXPECT_EQ(terminfo::filled("%?%p1%{8}%>%t>%e%p1%{4}%>%t=%e<%;", 2), "<");
  EXPECT_EQ(terminfo::filled("%p1%x%p1%X %%", 255), "ffFF %");

  // Loading again in the same process replaces the description, so the lookups below answer for
  // the second terminal.
  ASSERT_TRUE(load_recorded("linux", error)) << error;
  EXPECT_EQ(terminfo::string_capability("flash"), "\x1b[?5h\x1b[?5l");  // $<200/> dropped
  EXPECT_EQ(terminfo::with_parameters("setaf", 5), "\x1b[35m");
  EXPECT_EQ(terminfo::string_capability("sgr0"), "\x1b[m\x0f");
}

TEST(Terminfo, SaysWhatToDoWhenTheTerminalIsUnknown) {
  std::string error;
  EXPECT_FALSE(load_recorded("no-such-terminal", error));
  EXPECT_EQ(error, "unknown terminal type 'no-such-terminal'; set TERM to your terminal's type");
  // Calls the loader directly from here on, since the helper would set TERM again.
  unsetenv("TERM");
  EXPECT_FALSE(terminfo::load(-1, error));
  EXPECT_EQ(error, "TERM is not set; set it to your terminal's type (e.g. TERM=xterm-256color)");
}

}  // namespace
}  // namespace vortanex::platform
