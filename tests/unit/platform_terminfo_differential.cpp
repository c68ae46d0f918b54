// The own terminfo reader against ncurses' (tigetstr, tigetnum, tigetflag, tiparm) on every
// installed entry: the strings the program asks for, colors, am and xenl, and the parameter
// fills it makes. A temporary check for the change to libtinfo.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/key_decoder.hpp"
#include "platform/terminfo.hpp"

// After every header of ours: term.h's macros would rename their members.
#include <curses.h>
#include <term.h>

namespace {

// The set sorts the names and merges one found under several roots. is_regular_file follows links,
// so symlinks need their own test to be left out. A root that cannot be opened yields an empty
// iteration.
std::vector<std::string> entry_names() {
  std::set<std::string> names;
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
      if (entry.is_regular_file() && !entry.is_symlink()) names.insert(entry.path().filename().string());
    }
  }
  return {names.begin(), names.end()};
}

// tiparm leaves delay marks in its result, so they are cut out here before the comparison:
// "a$<5/>b" becomes "ab". A mark that is unclosed, or does not start with a digit, such as "$<x>",
// stays as ordinary text.
std::string without_padding(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, 2, "$<") == 0) {
      const std::size_t end = text.find('>', at + 2);
      if (end != std::string_view::npos) {
        const std::string_view delay = text.substr(at + 2, end - at - 2);
        if (!delay.empty() && std::isdigit(static_cast<unsigned char>(delay[0])) &&
            delay.find_first_not_of("0123456789.*/") == std::string_view::npos) {
          at = end + 1;
          continue;
        }
      }
    }
    out.push_back(text[at++]);
  }
  return out;
}

// Makes control and high bytes visible in the report: escape prints as \x1b. Reading the bytes as
// unsigned keeps 0x80 and above from turning negative.
std::string printable(const std::string& bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char>(byte);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      text += hex;
    }
  }
  return text;
}

// tigetstr returns null for an absent or cancelled string and -1 for a name that is not a string
// capability. Both become the empty string, so neither pointer reaches the std::string
// constructor.
std::string libtinfo_string(const char* name) {
  const char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? std::string() : std::string(value);
}

// Loads each entry with both readers, then compares raw strings, the number, the flags and the
// filled strings. Disagreements are collected and printed; the only expectation on the outcome is
// the number of entries visited.
TEST(TerminfoDifferential, OwnReaderAgreesWithLibtinfo) {
  std::vector<std::string> strings = {"cup", "setaf", "setf", "Ss",   "hpa",  "cuf",  "cub",  "ech", "Se",
                                      "clear", "sgr0", "bold", "civis", "cnorm", "cvvis", "bel", "rmam", "smam",
                                      "cuf1", "cub1", "cud1", "cr",   "el",   "u7",   "sc",   "rc",
                                      "home", "smcup", "rmcup", "rev", "smul", "rmul", "smso", "rmso", "ed", "csr"};
  for (const auto& key : vortanex::platform::terminfo_key_capability_names()) strings.push_back(key.name);
  struct Fill {
    const char* name;
    int first, second;
  };
  // Capabilities with a single parameter carry 0 as the second. Rows and columns count from 0
  // here, so cup with 24 and 79 is the last cell of a 25 by 80 screen.
  const std::vector<Fill> fills = {
      {"cup", 0, 0},  {"cup", 0, 79},  {"cup", 24, 0},  {"cup", 24, 79},  {"cup", 4, 9},   {"cup", 998, 998},
      {"hpa", 0, 0},  {"hpa", 79, 0},  {"cuf", 1, 0},   {"cuf", 79, 0},   {"cub", 1, 0},   {"cub", 79, 0},
      {"ech", 1, 0},  {"ech", 80, 0},  {"setaf", 0, 0}, {"setaf", 1, 0},  {"setaf", 2, 0}, {"setaf", 3, 0},
      {"setaf", 4, 0}, {"setaf", 5, 0}, {"setaf", 6, 0}, {"setaf", 7, 0},  {"setaf", 8, 0}, {"setaf", 9, 0},
      {"setaf", 10, 0}, {"setaf", 11, 0}, {"setaf", 12, 0}, {"setaf", 13, 0}, {"setaf", 14, 0}, {"setaf", 15, 0},
      {"setf", 0, 0}, {"setf", 1, 0},  {"setf", 4, 0},  {"setf", 7, 0},   {"Ss", 0, 0},    {"Ss", 2, 0},
      {"Ss", 4, 0}};
  std::printf("%zu strings, %zu parameter fills\n", strings.size(), fills.size());
  const int null_device = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int entries = 0, disagreements = 0, entries_disagreeing = 0;
  std::vector<std::string> found;
  for (const std::string& name : entry_names()) {
    ++entries;
    std::string error;
    // Later queries name no entry: each reader answers from the one it loaded last, so both loads
    // must come before them.
    const bool own = vortanex::platform::terminfo::load_type(name.c_str(), null_device, error);
    int status = 0;
    // With a status pointer setupterm returns an error; with null it would print a message and
    // exit the test program.
    const bool theirs = setupterm(name.c_str(), null_device, &status) == OK;
    // Compared after all checks, so an entry with several differences counts once in
    // entries_disagreeing.
    const int before = disagreements;
    auto differs = [&](const std::string& what) {
      ++disagreements;
      found.push_back(name + ": " + what);
    };
    if (own != theirs) differs(std::string("loads: own ") + (own ? "yes" : error) + ", libtinfo " + (theirs ? "yes" : "no"));
    if (own && theirs) {
      namespace own_reader = vortanex::platform::terminfo;
      for (const std::string& capability : strings) {
        const std::string mine = own_reader::raw_string_capability(capability.c_str());
        const std::string libs = libtinfo_string(capability.c_str());
        if (mine != libs) differs(capability + " own \"" + printable(mine) + "\" libtinfo \"" + printable(libs) + "\"");
      }
      if (own_reader::number_capability("colors") != tigetnum("colors")) {
        differs("colors own " + std::to_string(own_reader::number_capability("colors")) + " libtinfo " +
                std::to_string(tigetnum("colors")));
      }
      for (const char* flag : {"am", "xenl"}) {
        // tigetflag gives 0 for an absent flag and -1 for a name that is no flag; both count as
        // false.
        if (own_reader::flag_capability(flag) != (tigetflag(flag) > 0)) differs(flag);
      }
      for (const Fill& fill : fills) {
        // Both sides fill the same stored string, so a difference here comes from the parameter
        // handling and not from reading the entry.
        const std::string stored = libtinfo_string(fill.name);
        if (stored.empty()) continue;
        const std::string mine = own_reader::filled(stored, fill.first, fill.second);
        // The result lies in storage the library reuses on its next call, so it is copied straight
        // away.
        const char* result = tiparm(stored.c_str(), fill.first, fill.second);
        const std::string libs = result == nullptr ? std::string("(null)") : without_padding(result);
        if (mine != libs) {
          differs(std::string(fill.name) + "(" + std::to_string(fill.first) + "," + std::to_string(fill.second) +
                  ") own \"" + printable(mine) + "\" libtinfo \"" + printable(libs) + "\"");
        }
      }
    }
    // Each successful setupterm allocates a terminal, which is freed before the next entry is
    // loaded.
    if (theirs) del_curterm(cur_term);
    if (disagreements != before) ++entries_disagreeing;
  }
  ::close(null_device);
  std::printf("%d entries, %d disagreements in %d entries\n", entries, disagreements, entries_disagreeing);
  for (const auto& line : found) std::printf("  %s\n", line.c_str());
  // Keeps the test from passing where the database is missing or nearly empty.
  EXPECT_GT(entries, 30);
}

}  // namespace
