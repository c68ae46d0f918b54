#include "platform/windows/console_keys.hpp"

#include <array>

#include "platform/shared/cp437.hpp"
#include "console/pc_keys.hpp"

namespace vortanex::platform {
namespace {

struct VirtualKeyForms {
  WORD virtual_key;
  ScanForms forms;
};

// The cursor block and the function keys; the keypad sends the same virtual keys with Num Lock
// off, and the PC gives them the same pairs.
constexpr std::array<VirtualKeyForms, 22> keys_without_character = {{
    {VK_UP, pc_keys::up},         {VK_DOWN, pc_keys::down},         {VK_LEFT, pc_keys::left},
    {VK_RIGHT, pc_keys::right},   {VK_HOME, pc_keys::home},         {VK_END, pc_keys::end},
    {VK_INSERT, pc_keys::insert}, {VK_DELETE, pc_keys::delete_key}, {VK_PRIOR, pc_keys::page_up},
    {VK_NEXT, pc_keys::page_down},
    {VK_F1, pc_keys::function_key(1)},   {VK_F2, pc_keys::function_key(2)},
    {VK_F3, pc_keys::function_key(3)},   {VK_F4, pc_keys::function_key(4)},
    {VK_F5, pc_keys::function_key(5)},   {VK_F6, pc_keys::function_key(6)},
    {VK_F7, pc_keys::function_key(7)},   {VK_F8, pc_keys::function_key(8)},
    {VK_F9, pc_keys::function_key(9)},   {VK_F10, pc_keys::function_key(10)},
    {VK_F11, pc_keys::function_key(11)}, {VK_F12, pc_keys::function_key(12)},
}};

// The keys whose Alt pair is their own scan code: Esc, Backspace, the letters and punctuation,
// Enter.
bool is_own_alt_scan(int scan) {
  return scan == 1 || scan == 14 || (scan >= 16 && scan <= 28) || (scan >= 30 && scan <= 41) ||
         (scan >= 43 && scan <= 53);
}
constexpr int top_row_first_scan = 2;   // the key 1
constexpr int top_row_last_scan = 13;   // the key =
constexpr int tab_scan = 15;

}  // namespace

std::optional<KeyPress> pc_key_of(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown) return std::nullopt;
  const DWORD state = event.dwControlKeyState;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const int scan = event.wVirtualScanCode & 0xFF;
  const WORD virtual_key = event.wVirtualKeyCode;

  if (virtual_key == VK_CANCEL) return scan_key(pc_keys::ctrl_break);
  for (const auto& key : keys_without_character) {
    if (key.virtual_key == virtual_key) return scan_key(scan_with_modifiers(key.forms, shift, ctrl, alt));
  }
  if (virtual_key == VK_TAB && !alt) {
    if (ctrl) return scan_key(pc_keys::ctrl_tab);
    if (shift) return scan_key(pc_keys::shift_tab);
  }

  const wchar_t character = event.uChar.UnicodeChar;
  // Alt without Ctrl (AltGr is both, and makes characters). Alt with the space bar is the space.
  if (alt && !ctrl) {
    if (is_own_alt_scan(scan)) return scan_key(scan);
    if (scan >= top_row_first_scan && scan <= top_row_last_scan) {
      return scan_key(pc_keys::alt_top_row_first + scan - top_row_first_scan);
    }
    if (scan == tab_scan) return scan_key(pc_keys::alt_tab);
    if (virtual_key == VK_SPACE) return KeyPress{' ', static_cast<std::uint8_t>(scan)};
    return std::nullopt;
  }
  if (character == 0) {
    if (ctrl && (virtual_key == '2' || virtual_key == VK_SPACE)) return scan_key(pc_keys::ctrl_2);
    return std::nullopt;  // Shift, Ctrl, Caps Lock and the like on their own
  }
  std::optional<std::uint8_t> code;
  if (character < 128) {
    code = static_cast<std::uint8_t>(character);
  } else {
    code = unicode_to_cp437(static_cast<char32_t>(character));
  }
  if (!code) return std::nullopt;  // no such glyph on the PC
  return KeyPress{*code, static_cast<std::uint8_t>(scan)};
}

}  // namespace vortanex::platform
