#pragma once
// The PC keyboard's vocabulary: the scan code that the PC keyboard services give each key that
// makes no character, plain and with Shift, Ctrl or Alt, and the keys of the main block that make
// one. Every port translates its own key events into these, and the line editor reads them.
#include <array>
#include <cstdint>
#include <optional>

#include "console/key_source.hpp"

namespace vortanex {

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

constexpr int ctrl_break = 0;   // Ctrl-Break: the pair 0, 0
constexpr int escape_key = 1;
constexpr int ctrl_2 = 3;       // Ctrl-2, Ctrl-Space: the character 0
constexpr int backspace_key = 14;
constexpr int tab_key = 15;
constexpr int shift_tab = 15;
constexpr int enter_key = 28;
constexpr int ctrl_prtsc = 114;
constexpr int ctrl_tab = 148;
constexpr int alt_tab = 165;
// The keypad's keys beside the cursor block's, and the key left of Z on a 102-key keyboard.
constexpr int keypad_multiply = 55;
constexpr int keypad_minus = 74;
constexpr int keypad_centre = 76;
constexpr int keypad_plus = 78;
constexpr int key_102nd = 86;

// The keys of the main block that make a character (US layout): the scan code, the character
// plain and with Shift. The terminal and the browser read characters through it alike.
struct CharacterKey {
  int scan;
  char plain, shifted;
};
constexpr std::array<CharacterKey, 48> character_keys = {{
    {2, '1', '!'},   {3, '2', '@'},   {4, '3', '#'},    {5, '4', '$'},   {6, '5', '%'},    {7, '6', '^'},
    {8, '7', '&'},   {9, '8', '*'},   {10, '9', '('},   {11, '0', ')'},  {12, '-', '_'},   {13, '=', '+'},
    {16, 'q', 'Q'},  {17, 'w', 'W'},  {18, 'e', 'E'},   {19, 'r', 'R'},  {20, 't', 'T'},   {21, 'y', 'Y'},
    {22, 'u', 'U'},  {23, 'i', 'I'},  {24, 'o', 'O'},   {25, 'p', 'P'},  {26, '[', '{'},   {27, ']', '}'},
    {30, 'a', 'A'},  {31, 's', 'S'},  {32, 'd', 'D'},   {33, 'f', 'F'},  {34, 'g', 'G'},   {35, 'h', 'H'},
    {36, 'j', 'J'},  {37, 'k', 'K'},  {38, 'l', 'L'},   {39, ';', ':'},  {40, '\'', '"'},  {41, '`', '~'},
    {43, '\\', '|'}, {44, 'z', 'Z'},  {45, 'x', 'X'},   {46, 'c', 'C'},  {47, 'v', 'V'},   {48, 'b', 'B'},
    {49, 'n', 'N'},  {50, 'm', 'M'},  {51, ',', '<'},   {52, '.', '>'},  {53, '/', '?'},   {57, ' ', ' '},
}};

// The key that types the character, plain or with Shift.
constexpr std::optional<CharacterKey> key_typing(char character) {
  for (const CharacterKey& key : character_keys) {
    if (key.plain == character || key.shifted == character) return key;
  }
  return std::nullopt;
}
constexpr int scan_typing(char character) { return key_typing(character)->scan; }

// The letter keys' rows: Q to P, A to L, Z to M.
constexpr bool is_letter_key(int scan) {
  return (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
}

// The top row 1 to = (scan codes 2 to 13) has Alt forms of its own: Alt-1 is 120 ... Alt-= 131.
constexpr int alt_top_row_first = 120;
constexpr int alt_top_row_last = 131;
constexpr bool is_top_row_key(int scan) { return scan >= 2 && scan <= 13; }
constexpr int alt_of_top_row(int scan) { return alt_top_row_first + scan - 2; }
}  // namespace pc_keys

constexpr KeyPress scan_key(int scan) { return KeyPress{0, static_cast<std::uint8_t>(scan)}; }

}  // namespace vortanex
