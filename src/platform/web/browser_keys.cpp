#include "platform/web/browser_keys.hpp"

#include <array>
#include <cstdint>

#include "platform/shared/cp437.hpp"
#include "console/pc_keys.hpp"

namespace vortanex::platform::web {
namespace {

KeyPress pair(int character, int scan) {
  return KeyPress{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

// The keys without a character, by the browser's name for them.
struct NamedKey {
  std::string_view key;
  ScanForms forms;
};

constexpr std::array<NamedKey, 10> cursor_block = {{
    {"ArrowUp", pc_keys::up},     {"ArrowDown", pc_keys::down},      {"ArrowLeft", pc_keys::left},
    {"ArrowRight", pc_keys::right}, {"Home", pc_keys::home},         {"End", pc_keys::end},
    {"Insert", pc_keys::insert},  {"Delete", pc_keys::delete_key},   {"PageUp", pc_keys::page_up},
    {"PageDown", pc_keys::page_down},
}};

// "F1" to "F12": the number.
std::optional<int> function_key_number(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int number = 0;
  for (const char digit : key.substr(1)) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + (digit - '0');
  }
  if (number < 1 || number > 12 || key[1] == '0') return std::nullopt;
  return number;
}

int scan_for(const ScanForms& forms, const BrowserKey& key) {
  return scan_with_modifiers(forms, key.shift, key.ctrl, key.alt);
}

// The physical keys by their `code`: those of the main block by the character they type without
// Shift (US layout), the keypad's by their scan code.
struct PhysicalKey {
  std::string_view code;
  char plain;
};
constexpr std::array<PhysicalKey, 12> main_block_keys = {{
    {"Minus", '-'},     {"Equal", '='},  {"BracketLeft", '['}, {"BracketRight", ']'},
    {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'},   {"Backslash", '\\'},
    {"Comma", ','},     {"Period", '.'}, {"Slash", '/'},       {"Space", ' '},
}};
struct KeypadKey {
  std::string_view code;
  int scan;
};
constexpr std::array<KeypadKey, 16> keypad_keys = {{
    {"Numpad7", pc_keys::home.plain},      {"Numpad8", pc_keys::up.plain},
    {"Numpad9", pc_keys::page_up.plain},   {"Numpad4", pc_keys::left.plain},
    {"Numpad5", pc_keys::keypad_centre},   {"Numpad6", pc_keys::right.plain},
    {"Numpad1", pc_keys::end.plain},       {"Numpad2", pc_keys::down.plain},
    {"Numpad3", pc_keys::page_down.plain}, {"Numpad0", pc_keys::insert.plain},
    {"NumpadDecimal", pc_keys::delete_key.plain}, {"NumpadMultiply", pc_keys::keypad_multiply},
    {"NumpadSubtract", pc_keys::keypad_minus},    {"NumpadAdd", pc_keys::keypad_plus},
    {"NumpadDivide", pc_keys::scan_typing('/')},  {"IntlBackslash", pc_keys::key_102nd},
}};

// "KeyA" to "KeyZ": the letter; "Digit0" to "Digit9": the digit.
std::optional<char> named_character(std::string_view code, std::string_view prefix, char first, char last) {
  if (code.size() != prefix.size() + 1 || code.substr(0, prefix.size()) != prefix) return std::nullopt;
  const char character = code.back();
  if (character < first || character > last) return std::nullopt;
  return character;
}

std::optional<int> scan_of_code(std::string_view code) {
  if (const auto letter = named_character(code, "Key", 'A', 'Z')) return pc_keys::scan_typing(*letter);
  if (const auto digit = named_character(code, "Digit", '0', '9')) return pc_keys::scan_typing(*digit);
  for (const auto& key : main_block_keys) {
    if (key.code == code) return pc_keys::scan_typing(key.plain);
  }
  for (const auto& key : keypad_keys) {
    if (key.code == code) return key.scan;
  }
  return std::nullopt;
}

// The letter a Ctrl or Alt press means: what the layout puts on the key, or else the key's place
// (a layout without Latin letters).
std::optional<char> letter_of(char32_t character, std::string_view code) {
  if (character >= U'a' && character <= U'z') return static_cast<char>(character);
  if (character >= U'A' && character <= U'Z') return static_cast<char>(character - U'A' + U'a');
  if (const auto letter = named_character(code, "Key", 'A', 'Z')) return static_cast<char>(*letter - 'A' + 'a');
  return std::nullopt;
}

// Decodes UTF-8, skipping whatever is not a well-formed character.
std::vector<char32_t> code_points_of(std::string_view utf8) {
  std::vector<char32_t> points;
  std::size_t index = 0;
  while (index < utf8.size()) {
    const auto lead = static_cast<std::uint8_t>(utf8[index]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || index + length > utf8.size()) {
      ++index;
      continue;
    }
    char32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
    bool well_formed = true;
    for (std::size_t next = 1; next < length; ++next) {
      const auto byte = static_cast<std::uint8_t>(utf8[index + next]);
      well_formed = well_formed && (byte & 0xC0u) == 0x80u;
      value = (value << 6) | (byte & 0x3Fu);
    }
    if (!well_formed) {
      ++index;
      continue;
    }
    points.push_back(value);
    index += length;
  }
  return points;
}

// Ctrl with a key that makes a character: the letters and the few others the PC gives a code.
std::optional<KeyPress> ctrl_key_of(char32_t character, const BrowserKey& key) {
  if (const auto letter = letter_of(character, key.code)) return pair(*letter - 'a' + 1, pc_keys::scan_typing(*letter));
  if (key.code == "Digit2") return scan_key(pc_keys::ctrl_2);
  // The character code Ctrl gives each of the others, with the key's own scan code.
  struct CtrlForm {
    std::string_view code;
    int character;
  };
  static constexpr std::array<CtrlForm, 6> forms = {{
      {"Digit6", 30}, {"Minus", 31}, {"BracketLeft", 27}, {"BracketRight", 29}, {"Backslash", 28}, {"Space", 32},
  }};
  for (const auto& form : forms) {
    if (form.code == key.code) return pair(form.character, *scan_of_code(form.code));
  }
  return std::nullopt;
}

// Alt with a letter or a key of the top row; nothing for the others.
std::optional<KeyPress> alt_key_of(char32_t character, const BrowserKey& key) {
  if (const auto letter = letter_of(character, key.code)) return scan_key(pc_keys::scan_typing(*letter));
  const auto scan = scan_of_code(key.code);
  if (scan && pc_keys::is_top_row_key(*scan)) return scan_key(pc_keys::alt_of_top_row(*scan));
  return std::nullopt;
}

std::optional<KeyPress> character_key_of(char32_t character, const BrowserKey& key) {
  // Ctrl and Alt together with a character that is no letter is AltGr on some systems.
  if (key.alt && (!key.ctrl || letter_of(character, key.code))) return alt_key_of(character, key);
  if (key.ctrl && !key.alt) return ctrl_key_of(character, key);
  const auto code = unicode_to_cp437(character);
  if (!code || *code < 32) return std::nullopt;
  return pair(*code, scan_of_code(key.code).value_or(0));
}

std::optional<KeyPress> named_key_of(const BrowserKey& key) {
  for (const auto& named : cursor_block) {
    if (named.key == key.key) return pair(0, scan_for(named.forms, key));
  }
  if (const auto number = function_key_number(key.key)) return pair(0, scan_for(pc_keys::function_key(*number), key));
  if (key.key == "Enter") {
    if (key.alt) return std::nullopt;
    return key.ctrl ? pair(10, pc_keys::enter_key) : pair(13, pc_keys::enter_key);
  }
  if (key.key == "Backspace") {
    if (key.alt) return std::nullopt;
    return key.ctrl ? pair(127, pc_keys::backspace_key) : pair(8, pc_keys::backspace_key);
  }
  if (key.key == "Tab") {
    if (key.alt) return scan_key(pc_keys::alt_tab);
    if (key.ctrl) return scan_key(pc_keys::ctrl_tab);
    return key.shift ? scan_key(pc_keys::shift_tab) : pair(9, pc_keys::tab_key);
  }
  if (key.key == "Escape") return key.alt ? std::nullopt : std::optional(pair(27, pc_keys::escape_key));
  // Ctrl-Break: the browser names the key Pause, or Cancel while Ctrl is down.
  if ((key.key == "Pause" || key.key == "Cancel") && key.ctrl) return scan_key(pc_keys::ctrl_break);
  return std::nullopt;
}

bool is_paste_key(const BrowserKey& key) {
  const bool v_key = key.code == "KeyV" || key.key == "v" || key.key == "V";
  return (key.ctrl && !key.alt && v_key) || (key.shift && !key.ctrl && !key.alt && key.key == "Insert");
}

}  // namespace

std::optional<KeyPress> pc_key_of(const BrowserKey& key) {
  if (key.meta || is_paste_key(key)) return std::nullopt;
  const std::vector<char32_t> characters = code_points_of(key.key);
  if (characters.size() == 1) return character_key_of(characters.front(), key);
  return named_key_of(key);
}

std::vector<KeyPress> pc_keys_of_text(std::string_view utf8) {
  std::vector<KeyPress> keys;
  char32_t previous = 0;
  for (const char32_t character : code_points_of(utf8)) {
    if (character == U'\n' && previous == U'\r') {
      // the second half of one line end
    } else if (character == U'\r' || character == U'\n') {
      keys.push_back(pair(13, pc_keys::enter_key));
    } else if (character == U'\t') {
      keys.push_back(pair(9, pc_keys::tab_key));
    } else if (const auto code = unicode_to_cp437(character); character >= 32 && code && *code >= 32) {
      keys.push_back(pair(*code, 0));
    }
    previous = character;
  }
  return keys;
}

}  // namespace vortanex::platform::web
