#pragma once
// Terminal input to PC key pairs. Pure: bytes and the time they arrived go in, keys come out, so
// the escape-key timeout can be tested with a virtual clock.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_source.hpp"

namespace vortanex::platform {

using KeyClock = std::chrono::steady_clock;

// An ESC with nothing after it for this long is the Esc key, not the start of a sequence.
constexpr std::chrono::milliseconds escape_timeout{50};

// One byte sequence that a terminal sends for a key.
struct KeySequence {
  std::string bytes;
  KeyPress key;
};

// A terminfo key capability and the PC key it stands for.
struct KeyCapabilityName {
  std::string name;
  KeyPress key;
};

// The terminfo key capabilities worth asking for: the cursor block and the function keys, with
// the extended modifier forms (kLFT5, kUP3...).
std::vector<KeyCapabilityName> terminfo_key_capability_names();

// What terminals send whether or not their terminfo says so: the xterm forms (normal and
// application cursor keys, the modifier form ESC [ 1 ; 5 D), the Linux console forms, and Alt with
// a letter or a top-row key as ESC then the key.
std::vector<KeySequence> common_key_sequences();

class KeyDecoder {
 public:
  // `sequences`: the first entry for a given byte string wins, so put the terminal's own first.
  // `erase_character`: the terminal's erase character (VERASE), which is the Backspace key.
  KeyDecoder(std::vector<KeySequence> sequences, std::uint8_t erase_character);

  void feed(std::string_view bytes, KeyClock::time_point now);
  // Settles input left incomplete for too long (a lone ESC becomes the Esc key).
  void advance(KeyClock::time_point now);

  bool has_key() const { return !keys_.empty(); }
  std::optional<KeyPress> take_key();
  // When advance() may turn incomplete input into a key; none while nothing is incomplete.
  std::optional<KeyClock::time_point> settle_time() const;
  void clear();

 private:
  struct Step {
    bool needs_more = false;
    std::size_t length = 0;
    std::optional<KeyPress> key;
  };
  void decode(bool settle);
  Step decode_escape(bool settle) const;
  Step decode_utf8(bool settle) const;

  std::vector<KeySequence> sequences_;  // sorted by bytes, each byte string once
  std::size_t longest_sequence_ = 0;
  std::uint8_t erase_character_;
  std::string pending_;
  KeyClock::time_point last_arrival_{};
  std::deque<KeyPress> keys_;
};

}  // namespace vortanex::platform
