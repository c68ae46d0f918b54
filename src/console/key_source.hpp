#pragma once
// Where key presses come from: PC key pairs, in the order typed.
#include <chrono>
#include <cstdint>
#include <optional>

namespace vortanex {

// A PC key press: character code (0 for keys that make no character) and PC scan code.
struct KeyPress {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key if one is waiting; never blocks.
  virtual std::optional<KeyPress> take_key() = 0;
  // Blocks until a key is waiting or the timeout has passed (no timeout: for as long as it
  // takes). Returns whether a key is waiting. Idle waits use no processor time.
  virtual bool wait_for_key(std::optional<std::chrono::milliseconds> timeout) = 0;
  // Drops every key typed ahead.
  virtual void discard_waiting_keys() = 0;
};

}  // namespace vortanex
