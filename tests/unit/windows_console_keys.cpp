/*
 * Builds Windows key events by hand and checks the pair of character and scan code that pc_key_of
 * makes of them, or that it makes none. A key with a character mostly gives that character and its
 * own scan code; cursor and function keys give character 0 and a code that Ctrl, Alt or Shift may
 * change. One table feeds a single parameterised test, and the release of a key is tested apart.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/console_keys.hpp"

namespace vortanex::platform {
namespace {

KeyPress pair(int character, int scan) {
  return KeyPress{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

// Builds a single press. The fields not set here stay zero, and leaving out the state means that
// no modifier or lock key is on.
KEY_EVENT_RECORD key_down(WORD virtual_key, WORD scan, wchar_t character, DWORD state = 0) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = TRUE;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtual_key;
  event.wVirtualScanCode = scan;
  event.uChar.UnicodeChar = character;
  event.dwControlKeyState = state;
  return event;
}

struct KeyCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  std::string name;
  KEY_EVENT_RECORD event;
  // Empty when the event makes no key at all, which differs from the pair (0, 0) that Ctrl+Break
  // gives.
  std::optional<KeyPress> expected;
};

class ConsoleKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeys, GiveThePcKeyPair) {
  const auto& key = GetParam();
  EXPECT_EQ(pc_key_of(key.event), key.expected);
}

constexpr DWORD ctrl = LEFT_CTRL_PRESSED;
constexpr DWORD alt = LEFT_ALT_PRESSED;
// Windows reports AltGr as right Alt together with left Ctrl. The two must not count as Alt or
// Ctrl here: scan code 16 with AltGr gives '@', while with Alt alone it gives character 0.
constexpr DWORD alt_gr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
constexpr DWORD grey = ENHANCED_KEY;

// Modifiers change the second number in different ways. Shift takes F1 from 59 to 84, Ctrl takes
// Left from 75 to 115, and Alt adds 118 on the digit row, so 2 becomes 120 and 13 becomes 131. Alt
// with a letter keeps the scan code and only drops the character.
INSTANTIATE_TEST_SUITE_P(
    Events, ConsoleKeys,
    ::testing::Values(
        KeyCase{"Letter", key_down('A', 30, L'a'), pair('a', 30)},
        KeyCase{"ShiftedLetter", key_down('A', 30, L'A', SHIFT_PRESSED), pair('A', 30)},
        KeyCase{"Digit", key_down('1', 2, L'1'), pair('1', 2)},
        KeyCase{"Enter", key_down(VK_RETURN, 28, L'\r'), pair(13, 28)},
        KeyCase{"Backspace", key_down(VK_BACK, 14, L'\b'), pair(8, 14)},
        KeyCase{"Escape", key_down(VK_ESCAPE, 1, L'\x1b'), pair(27, 1)},
        KeyCase{"CtrlC", key_down('C', 46, L'\x03', ctrl), pair(3, 46)},
        KeyCase{"CtrlBreak", key_down(VK_CANCEL, 70, 0, ctrl), pair(0, 0)},
        KeyCase{"Left", key_down(VK_LEFT, 75, 0, grey), pair(0, 75)},
        KeyCase{"ShiftLeftIsLeft", key_down(VK_LEFT, 75, 0, grey | SHIFT_PRESSED), pair(0, 75)},
        KeyCase{"CtrlLeft", key_down(VK_LEFT, 75, 0, grey | ctrl), pair(0, 115)},
        KeyCase{"CtrlRight", key_down(VK_RIGHT, 77, 0, grey | RIGHT_CTRL_PRESSED), pair(0, 116)},
        KeyCase{"AltUp", key_down(VK_UP, 72, 0, grey | alt), pair(0, 152)},
        KeyCase{"KeypadLeftWithNumLockOff", key_down(VK_LEFT, 75, 0), pair(0, 75)},
        KeyCase{"Home", key_down(VK_HOME, 71, 0, grey), pair(0, 71)},
        KeyCase{"CtrlEnd", key_down(VK_END, 79, 0, grey | ctrl), pair(0, 117)},
        KeyCase{"Insert", key_down(VK_INSERT, 82, 0, grey), pair(0, 82)},
        KeyCase{"Delete", key_down(VK_DELETE, 83, 0, grey), pair(0, 83)},
        KeyCase{"PageDown", key_down(VK_NEXT, 81, 0, grey), pair(0, 81)},
        KeyCase{"F1", key_down(VK_F1, 59, 0), pair(0, 59)},
        KeyCase{"ShiftF1", key_down(VK_F1, 59, 0, SHIFT_PRESSED), pair(0, 84)},
        KeyCase{"AltF10", key_down(VK_F10, 68, 0, alt), pair(0, 113)},
        KeyCase{"F12", key_down(VK_F12, 88, 0), pair(0, 134)},
        KeyCase{"CtrlF11", key_down(VK_F11, 87, 0, ctrl), pair(0, 137)},
        KeyCase{"ShiftTab", key_down(VK_TAB, 15, L'\t', SHIFT_PRESSED), pair(0, 15)},
        KeyCase{"Tab", key_down(VK_TAB, 15, L'\t'), pair(9, 15)},
        KeyCase{"AltQ", key_down('Q', 16, L'q', alt), pair(0, 16)},
        KeyCase{"AltM", key_down('M', 50, L'm', alt), pair(0, 50)},
        KeyCase{"Alt1", key_down('1', 2, L'1', alt), pair(0, 120)},
        KeyCase{"AltEquals", key_down(VK_OEM_PLUS, 13, L'=', alt), pair(0, 131)},
        KeyCase{"AltComma", key_down(VK_OEM_COMMA, 51, L',', alt), pair(0, 51)},
        KeyCase{"AltBackspace", key_down(VK_BACK, 14, L'\b', alt), pair(0, 14)},
        KeyCase{"AltEnter", key_down(VK_RETURN, 28, L'\r', alt), pair(0, 28)},
        KeyCase{"AltTab", key_down(VK_TAB, 15, L'\t', alt), pair(0, 165)},
        KeyCase{"CtrlTab", key_down(VK_TAB, 15, L'\t', ctrl), pair(0, 148)},
        KeyCase{"AltSpaceIsTheSpace", key_down(VK_SPACE, 57, L' ', alt), pair(' ', 57)},
        KeyCase{"AltKeypadStarHasNoPair", key_down(VK_MULTIPLY, 55, L'*', alt), std::nullopt},
        KeyCase{"AltGrMakesItsCharacter", key_down('Q', 16, L'@', alt_gr), pair('@', 16)},
        KeyCase{"Ctrl2", key_down('2', 3, 0, ctrl), pair(0, 3)},
        KeyCase{"GlyphOfCodePage437", key_down(VK_OEM_7, 40, L'\u00E4'), pair(132, 40)},
        KeyCase{"CharacterWithoutGlyph", key_down(0, 0, L'\u20AC'), std::nullopt},
        KeyCase{"ShiftAlone", key_down(VK_SHIFT, 42, 0, SHIFT_PRESSED), std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(ConsoleKeys, KeyUpMakesNoKey) {
  // The same event as the Letter case, so only the cleared bKeyDown can account for the missing
  // key.
  KEY_EVENT_RECORD event = key_down('A', 30, L'a');
  event.bKeyDown = FALSE;
  EXPECT_EQ(pc_key_of(event), std::nullopt);
}

}  // namespace
}  // namespace vortanex::platform
