/*
 * Checks how browser key events and pasted text turn into PC keyboard pairs of a character code
 * and a scan code. One table drives the event test: a row's key, code and modifiers become a
 * BrowserKey, pc_key_of() translates it, and the result is compared with the expected pair or with
 * nothing. Pasted text takes a separate path through pc_keys_of_text(), which gives a list of
 * pairs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/browser_keys.hpp"

namespace vortanex::platform::web {
namespace {

// The rows below fill this by position, so the order of the fields matters: {false, true, true} is
// Ctrl with Alt.
struct Modifiers {
  bool shift = false, ctrl = false, alt = false, meta = false;
};
constexpr Modifiers plain{};
constexpr Modifiers shift{true};
constexpr Modifiers ctrl{false, true};
constexpr Modifiers alt{false, false, true};

// An empty `expected` means that pc_key_of() must give no key, which differs from the pair (0, 0)
// expected of Ctrl-Pause.
struct KeyCase {
  const char* key;
  const char* code;
  Modifiers modifiers;
  std::optional<KeyPress> expected;
};

// Returns an optional so that real pairs and std::nullopt fit the same table column.
std::optional<KeyPress> pc_key(int character, int scan) {
  return KeyPress{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

TEST(BrowserKeys, EventsGiveThePcKeyPairs) {
  // `key` is what the layout produces and `code` names the key's place. For "@" on KeyQ the
  // character comes from the first and scan code 16 from the second; with Ctrl the Cyrillic letter
  // on KeyW still gives 23, as W is the 23rd letter.
  const std::vector<KeyCase> cases = {
      // the line editor's keys
      {"Enter", "Enter", plain, pc_key(13, 28)},
      {"Enter", "NumpadEnter", plain, pc_key(13, 28)},
      {"Backspace", "Backspace", plain, pc_key(8, 14)},
      {"Delete", "Delete", plain, pc_key(0, 83)},
      {"Insert", "Insert", plain, pc_key(0, 82)},
      {"Home", "Home", plain, pc_key(0, 71)},
      {"End", "End", plain, pc_key(0, 79)},
      {"ArrowLeft", "ArrowLeft", plain, pc_key(0, 75)},
      {"ArrowRight", "ArrowRight", shift, pc_key(0, 77)},
      {"ArrowLeft", "ArrowLeft", ctrl, pc_key(0, 115)},
      {"ArrowRight", "ArrowRight", ctrl, pc_key(0, 116)},
      {"End", "End", ctrl, pc_key(0, 117)},
      {"Home", "Home", ctrl, pc_key(0, 119)},
      {"ArrowUp", "ArrowUp", alt, pc_key(0, 152)},
      {"Escape", "Escape", plain, pc_key(27, 1)},
      {"Tab", "Tab", plain, pc_key(9, 15)},
      {"Tab", "Tab", shift, pc_key(0, 15)},
      // the break key
      {"c", "KeyC", ctrl, pc_key(3, 46)},
      {"Pause", "Pause", ctrl, pc_key(0, 0)},
      {"Cancel", "Pause", ctrl, pc_key(0, 0)},
      {"Pause", "Pause", plain, std::nullopt},
      // the function keys
      {"F1", "F1", plain, pc_key(0, 59)},
      {"F5", "F5", plain, pc_key(0, 63)},
      {"F10", "F10", plain, pc_key(0, 68)},
      {"F11", "F11", plain, pc_key(0, 133)},
      {"F12", "F12", ctrl, pc_key(0, 138)},
      {"F1", "F1", shift, pc_key(0, 84)},
      {"F13", "F13", plain, std::nullopt},
      // characters, with the scan code of their key
      {"a", "KeyA", plain, pc_key('a', 30)},
      {"A", "KeyA", shift, pc_key('A', 30)},
      {"1", "Digit1", plain, pc_key('1', 2)},
      {"0", "Digit0", plain, pc_key('0', 11)},
      {".", "Period", plain, pc_key('.', 52)},
      {",", "Comma", plain, pc_key(',', 51)},
      {" ", "Space", plain, pc_key(' ', 57)},
      {"7", "Numpad7", plain, pc_key('7', 71)},
      {"\xc3\xa9", "Digit2", plain, pc_key(130, 3)},  // é on a French keyboard
      {"@", "KeyQ", plain, pc_key('@', 16)},          // AltGr-Q on a German keyboard
      {"\xe2\x82\xac", "KeyE", plain, std::nullopt},  // € has no PC glyph
      // Ctrl and Alt
      {"w", "KeyW", ctrl, pc_key(23, 17)},
      {"\xd1\x86", "KeyW", ctrl, pc_key(23, 17)},  // a Cyrillic layout: the key's place
      {"2", "Digit2", ctrl, pc_key(0, 3)},
      {"[", "BracketLeft", ctrl, pc_key(27, 26)},
      {"q", "KeyQ", alt, pc_key(0, 16)},
      {"1", "Digit1", alt, pc_key(0, 120)},
      {"=", "Equal", alt, pc_key(0, 131)},
      {"x", "KeyX", {false, true, true}, pc_key(0, 45)},
      {"@", "Digit2", {false, true, true}, pc_key('@', 3)},  // AltGr reported as Ctrl and Alt
      // what stays the browser's
      {"Shift", "ShiftLeft", shift, std::nullopt},
      {"Control", "ControlLeft", ctrl, std::nullopt},
      {"v", "KeyV", ctrl, std::nullopt},
      {"Insert", "Insert", shift, std::nullopt},
      {"c", "KeyC", {false, false, false, true}, std::nullopt},
      {"Unidentified", "", plain, std::nullopt},
  };
  for (const auto& c : cases) {
    const BrowserKey key{c.key, c.code, c.modifiers.shift, c.modifiers.ctrl, c.modifiers.alt, c.modifiers.meta};
    const auto got = pc_key_of(key);
    // ASSERT ends the test on a mismatch, so `expected` is known to hold a value when it is
    // dereferenced below.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.key << " " << c.code;
    if (got) {
      EXPECT_EQ(int{got->character}, int{c.expected->character}) << c.key << " " << c.code;
      EXPECT_EQ(int{got->scan}, int{c.expected->scan}) << c.key << " " << c.code;
    }
  }
}

TEST(BrowserKeys, PastedTextIsTypedWithLineEndsAsEnter) {
  // CR LF counts as one Enter, as do a lone LF and a lone CR. Codes 3 and 27 and the euro sign
  // give nothing. Characters carry scan code 0, but Enter and Tab keep theirs.
  const std::vector<KeyPress> keys = pc_keys_of_text("12\r\n3\n\t\xc3\xa9\x03\x1b\xe2\x82\xac\r");
  const std::vector<KeyPress> expected = {{'1', 0}, {'2', 0}, {13, 28}, {'3', 0}, {13, 28},
                                          {9, 15},  {130, 0}, {13, 28}};
  EXPECT_EQ(keys, expected);
}

TEST(BrowserKeys, MalformedTextIsSkipped) {
  // The byte ff never occurs in UTF-8, c3 lacks its second byte and e2 82 is cut off at the end.
  // The parenthesis after c3 must survive, so a broken start may not swallow the byte behind it.
  const std::vector<KeyPress> keys = pc_keys_of_text("a\xff\xc3(b\xe2\x82");
  const std::vector<KeyPress> expected = {{'a', 0}, {'(', 0}, {'b', 0}};
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace vortanex::platform::web
