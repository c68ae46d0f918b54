#pragma once
// The PC key pairs of the keys that make no character: the scan code that the PC keyboard
// services give each of them plain and with Shift, Ctrl or Alt. Every port translates its own
// key events into these.
#include <cstdint>

#include "console/key_source.hpp"

namespace vortanex::platform {

// A key's PC scan codes: plain, with Shift, with Ctrl, with Alt.
struct ScanForms {
  int plain, shift, ctrl, alt;
};

// The PC keyboard gives Alt precedence over Ctrl, and Ctrl over Shift.
constexpr int scan_with_modifiers(const ScanForms& forms, bool shift, bool ctrl, bool alt) {
  if (alt) return forms.alt;
  if (ctrl) return forms.ctrl;
  if (shift) return forms.shift;
  return forms.plain;
}

namespace pc_keys {
// Shift with a cursor key is the plain key.
constexpr ScanForms up{72, 72, 141, 152};
constexpr ScanForms down{80, 80, 145, 160};
constexpr ScanForms right{77, 77, 116, 157};
constexpr ScanForms left{75, 75, 115, 155};
constexpr ScanForms home{71, 71, 119, 151};
constexpr ScanForms end{79, 79, 117, 159};
constexpr ScanForms insert{82, 82, 146, 162};
constexpr ScanForms delete_key{83, 83, 147, 163};
constexpr ScanForms page_up{73, 73, 132, 153};
constexpr ScanForms page_down{81, 81, 118, 161};

// F1 to F12.
constexpr ScanForms function_key(int number) {
  if (number <= 10) return {58 + number, 83 + number, 93 + number, 103 + number};
  return {122 + number, 124 + number, 126 + number, 128 + number};  // F11, F12
}

constexpr int shift_tab = 15;
constexpr int ctrl_tab = 148;
constexpr int alt_tab = 165;
constexpr int ctrl_2 = 3;       // Ctrl-2, Ctrl-Space: the character 0
constexpr int ctrl_break = 0;   // Ctrl-Break: the pair 0, 0
// Alt with 1 to 9, 0, - and = (the top row, left to right).
constexpr int alt_top_row_first = 120;
}  // namespace pc_keys

constexpr KeyPress scan_key(int scan) { return KeyPress{0, static_cast<std::uint8_t>(scan)}; }

}  // namespace vortanex::platform
