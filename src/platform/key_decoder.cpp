#include "platform/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437.hpp"

namespace vortanex::platform {
namespace {

constexpr char escape = '\x1b';

KeyPress scan_key(int scan) { return KeyPress{0, static_cast<std::uint8_t>(scan)}; }
KeyPress character_key(int code) { return KeyPress{static_cast<std::uint8_t>(code), 0}; }

// A key's PC scan codes: plain, with Shift, with Ctrl, with Alt.
struct ScanForms {
  int plain, shift, ctrl, alt;
};

// The xterm modifier parameter (2 to 8) is 1 + Shift 1 + Alt 2 + Ctrl 4. The PC keyboard gives
// Alt precedence over Ctrl, and Ctrl over Shift.
int scan_for_modifier(const ScanForms& forms, int modifier) {
  const int bits = modifier - 1;
  if (bits & 2) return forms.alt;
  if (bits & 4) return forms.ctrl;
  if (bits & 1) return forms.shift;
  return forms.plain;
}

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

ScanForms function_key(int number) {
  if (number <= 10) return {58 + number, 83 + number, 93 + number, 103 + number};
  return {122 + number, 124 + number, 126 + number, 128 + number};  // F11, F12
}

struct LetterKey {
  int letter_or_final;
  ScanForms forms;
};

// Cursor keys sent as ESC [ X or ESC O X.
constexpr std::array<LetterKey, 6> lettered_cursor_keys = {{
    {'A', up}, {'B', down}, {'C', right}, {'D', left}, {'H', home}, {'F', end}}};

// Keys sent as ESC [ n ~.
struct NumberedKey {
  int number;
  ScanForms forms;
};
const std::vector<NumberedKey>& numbered_keys() {
  static const std::vector<NumberedKey> keys = {
      {1, home}, {7, home}, {2, insert}, {3, delete_key}, {4, end}, {8, end},
      {5, page_up}, {6, page_down},
      {11, function_key(1)}, {12, function_key(2)}, {13, function_key(3)}, {14, function_key(4)},
      {15, function_key(5)}, {17, function_key(6)}, {18, function_key(7)}, {19, function_key(8)},
      {20, function_key(9)}, {21, function_key(10)}, {23, function_key(11)}, {24, function_key(12)},
  };
  return keys;
}

std::string csi(const std::string& body) { return std::string{escape, '['} + body; }
std::string ss3(const std::string& body) { return std::string{escape, 'O'} + body; }

}  // namespace

std::vector<KeyCapabilityName> terminfo_key_capability_names() {
  struct CursorCapability {
    const char* plain;
    const char* shifted;  // its modifier forms are this name with the xterm modifier appended
    ScanForms forms;
  };
  const std::array<CursorCapability, 10> cursor_capabilities = {{
      {"kcuu1", "kUP", up}, {"kcud1", "kDN", down}, {"kcub1", "kLFT", left},
      {"kcuf1", "kRIT", right}, {"khome", "kHOM", home}, {"kend", "kEND", end},
      {"kich1", "kIC", insert}, {"kdch1", "kDC", delete_key}, {"kpp", "kPRV", page_up},
      {"knp", "kNXT", page_down}}};

  std::vector<KeyCapabilityName> names;
  for (const auto& capability : cursor_capabilities) {
    names.push_back({capability.plain, scan_key(capability.forms.plain)});
    names.push_back({capability.shifted, scan_key(capability.forms.shift)});
    for (int modifier = 3; modifier <= 8; ++modifier) {
      names.push_back({std::string(capability.shifted) + std::to_string(modifier),
                       scan_key(scan_for_modifier(capability.forms, modifier))});
    }
  }
  // kf13 and up mean Shift, Ctrl... only by xterm's convention (the Linux console numbers its
  // keys otherwise), so the modified function keys come from the modifier forms instead.
  for (int number = 1; number <= 12; ++number) {
    names.push_back({"kf" + std::to_string(number), scan_key(function_key(number).plain)});
  }
  names.push_back({"kcbt", scan_key(15)});
  names.push_back({"kent", character_key(13)});
  return names;
}

std::vector<KeySequence> common_key_sequences() {
  std::vector<KeySequence> sequences;
  auto add = [&sequences](std::string bytes, KeyPress key) {
    sequences.push_back({std::move(bytes), key});
  };

  for (const auto& [final, forms] : lettered_cursor_keys) {
    const std::string letter(1, static_cast<char>(final));
    add(csi(letter), scan_key(forms.plain));
    add(ss3(letter), scan_key(forms.plain));
    for (int modifier = 2; modifier <= 8; ++modifier) {
      add(csi("1;" + std::to_string(modifier) + letter), scan_key(scan_for_modifier(forms, modifier)));
    }
  }
  for (const auto& [number, forms] : numbered_keys()) {
    const std::string n = std::to_string(number);
    add(csi(n + "~"), scan_key(forms.plain));
    for (int modifier = 2; modifier <= 8; ++modifier) {
      add(csi(n + ";" + std::to_string(modifier) + "~"), scan_key(scan_for_modifier(forms, modifier)));
    }
    // rxvt marks Shift, Ctrl and Ctrl-Shift with the final byte.
    add(csi(n + "$"), scan_key(forms.shift));
    add(csi(n + "^"), scan_key(forms.ctrl));
    add(csi(n + "@"), scan_key(forms.ctrl));
  }
  // F1 to F4 as ESC O P to ESC O S, modified as ESC [ 1 ; m P or ESC O m P.
  for (int number = 1; number <= 4; ++number) {
    const std::string letter(1, static_cast<char>('P' + number - 1));
    const ScanForms forms = function_key(number);
    add(ss3(letter), scan_key(forms.plain));
    for (int modifier = 2; modifier <= 8; ++modifier) {
      add(csi("1;" + std::to_string(modifier) + letter), scan_key(scan_for_modifier(forms, modifier)));
      add(ss3(std::to_string(modifier) + letter), scan_key(scan_for_modifier(forms, modifier)));
    }
  }
  // The Linux console: F1 to F5 as ESC [ [ A to E, Shift-F3 to Shift-F10 as F13 to F20.
  for (int number = 1; number <= 5; ++number) {
    add(csi(std::string{'[', static_cast<char>('A' + number - 1)}), scan_key(function_key(number).plain));
  }
  constexpr std::array<int, 8> linux_shifted_function_numbers = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int index = 0; index < 8; ++index) {
    add(csi(std::to_string(linux_shifted_function_numbers[static_cast<std::size_t>(index)]) + "~"),
        scan_key(function_key(index + 3).shift));
  }
  // rxvt: Shift with an arrow as ESC [ a to d, Ctrl with an arrow as ESC O a to d.
  for (int index = 0; index < 4; ++index) {
    const ScanForms forms = lettered_cursor_keys[static_cast<std::size_t>(index)].forms;
    add(csi(std::string(1, static_cast<char>('a' + index))), scan_key(forms.shift));
    add(ss3(std::string(1, static_cast<char>('a' + index))), scan_key(forms.ctrl));
  }
  add(csi("Z"), scan_key(15));          // Shift-Tab
  add(ss3("M"), character_key(13));     // keypad Enter in application mode

  // Alt with a letter or a top-row key: ESC, then the key.
  constexpr std::string_view letters = "qwertyuiopasdfghjklzxcvbnm";
  constexpr std::array<int, 26> letter_scans = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                                33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t index = 0; index < letters.size(); ++index) {
    const char letter = letters[index];
    add(std::string{escape, letter}, scan_key(letter_scans[index]));
    add(std::string{escape, static_cast<char>(letter - 'a' + 'A')}, scan_key(letter_scans[index]));
  }
  constexpr std::string_view top_row = "1234567890-=";
  for (std::size_t index = 0; index < top_row.size(); ++index) {
    add(std::string{escape, top_row[index]}, scan_key(120 + static_cast<int>(index)));
  }
  return sequences;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences, std::uint8_t erase_character)
    : erase_character_(erase_character) {
  // Single bytes have their own rules.
  std::erase_if(sequences, [](const KeySequence& sequence) {
    return sequence.bytes.size() < 2 || sequence.bytes[0] != escape;
  });
  // Sorted by bytes, so that a lookup is a binary search; among equal byte strings the stable
  // sort keeps the first given first, and that one stays.
  std::stable_sort(sequences.begin(), sequences.end(),
                   [](const KeySequence& a, const KeySequence& b) { return a.bytes < b.bytes; });
  const auto duplicates = std::unique(sequences.begin(), sequences.end(),
                                      [](const KeySequence& a, const KeySequence& b) { return a.bytes == b.bytes; });
  sequences.erase(duplicates, sequences.end());
  for (const auto& sequence : sequences) longest_sequence_ = std::max(longest_sequence_, sequence.bytes.size());
  sequences_ = std::move(sequences);
}

void KeyDecoder::feed(std::string_view bytes, KeyClock::time_point now) {
  if (bytes.empty()) return;
  advance(now);
  pending_.append(bytes);
  last_arrival_ = now;
  decode(false);
}

void KeyDecoder::advance(KeyClock::time_point now) {
  if (!pending_.empty() && now - last_arrival_ >= escape_timeout) decode(true);
}

std::optional<KeyPress> KeyDecoder::take_key() {
  if (keys_.empty()) return std::nullopt;
  KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<KeyClock::time_point> KeyDecoder::settle_time() const {
  if (pending_.empty()) return std::nullopt;
  return last_arrival_ + escape_timeout;
}

void KeyDecoder::clear() {
  pending_.clear();
  keys_.clear();
}

void KeyDecoder::decode(bool settle) {
  while (!pending_.empty()) {
    const auto byte = static_cast<std::uint8_t>(pending_[0]);
    Step step;
    if (byte == static_cast<std::uint8_t>(escape)) {
      step = decode_escape(settle);
    } else if (byte >= 0x80) {
      step = decode_utf8(settle);
    } else if (byte == erase_character_ || byte == 8) {
      step = {false, 1, character_key(8)};
    } else if (byte == 0) {
      step = {false, 1, scan_key(3)};  // Ctrl-2 / Ctrl-Space
    } else {
      step = {false, 1, character_key(byte)};
    }
    if (step.needs_more) return;
    pending_.erase(0, step.length);
    if (step.key) keys_.push_back(*step.key);
  }
}

KeyDecoder::Step KeyDecoder::decode_escape(bool settle) const {
  const auto by_bytes = [](const KeySequence& sequence, std::string_view bytes) {
    return std::string_view(sequence.bytes) < bytes;
  };
  // The longest sequence that the pending input starts with.
  const KeySequence* longest = nullptr;
  for (std::size_t length = std::min(pending_.size(), longest_sequence_); length >= 2 && longest == nullptr; --length) {
    const std::string_view start(pending_.data(), length);
    const auto found = std::lower_bound(sequences_.begin(), sequences_.end(), start, by_bytes);
    if (found != sequences_.end() && found->bytes == start) longest = &*found;
  }
  // Whether more input could still make a longer one: the first sequence above the pending input
  // begins with it.
  const auto above = std::upper_bound(sequences_.begin(), sequences_.end(), std::string_view(pending_),
                                      [](std::string_view bytes, const KeySequence& sequence) {
                                        return bytes < std::string_view(sequence.bytes);
                                      });
  const bool may_grow = above != sequences_.end() && std::string_view(above->bytes).starts_with(pending_);
  if (may_grow && !settle) return {true, 0, std::nullopt};
  if (longest != nullptr) return {false, longest->bytes.size(), longest->key};
  if (pending_.size() == 1) return {false, 1, character_key(27)};

  const auto second = static_cast<std::uint8_t>(pending_[1]);
  if (second == '[') {
    // An unknown control sequence is dropped whole: parameters and intermediates, then a final byte.
    for (std::size_t index = 2; index < pending_.size(); ++index) {
      const auto byte = static_cast<std::uint8_t>(pending_[index]);
      if (byte >= 0x40 && byte <= 0x7E) return {false, index + 1, std::nullopt};
      if (byte < 0x20 || byte > 0x3F) return {false, index, std::nullopt};  // malformed
    }
    if (!settle) return {true, 0, std::nullopt};
    return {false, pending_.size(), std::nullopt};
  }
  if (second == 'O' && pending_.size() >= 3) return {false, 3, std::nullopt};
  // Alt with a key that has no PC code of its own.
  if (second >= 0x20 && second <= 0x7E) return {false, 2, std::nullopt};
  // ESC followed by a control code or a character: the Esc key, then that key.
  return {false, 1, character_key(27)};
}

KeyDecoder::Step KeyDecoder::decode_utf8(bool settle) const {
  const auto lead = static_cast<std::uint8_t>(pending_[0]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return {false, 1, std::nullopt};  // not the start of a character
  }
  for (std::size_t index = 1; index < length; ++index) {
    if (index >= pending_.size()) {
      if (!settle) return {true, 0, std::nullopt};
      return {false, index, std::nullopt};  // cut short
    }
    const auto byte = static_cast<std::uint8_t>(pending_[index]);
    if ((byte & 0xC0u) != 0x80u) return {false, index, std::nullopt};
    value = (value << 6) | (byte & 0x3Fu);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool invalid = overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF;
  if (invalid) return {false, length, std::nullopt};
  const auto code = unicode_to_cp437(value);
  if (!code) return {false, length, std::nullopt};  // no such glyph on the PC
  return {false, length, character_key(*code)};
}

}  // namespace vortanex::platform
