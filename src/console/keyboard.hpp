#pragma once
// Line input with its editor, and single-key polling.
#include <chrono>
#include <optional>

#include "console/key_source.hpp"
#include "console/text.hpp"
#include "console/text_screen.hpp"

namespace vortanex {

class Keyboard {
 public:
  Keyboard(TextScreen& screen, KeySource& keys);

  // Shows the prompt and "? ", lets the user type and edit one line, returns the answer.
  Text read_line(const Text& prompt);
  // The waiting key as a text (one code, or 0 and the scan code), or the empty text; never waits.
  Text poll_key();
  // Blocks (showing the screen first) until a key is waiting or the timeout has passed.
  bool wait_for_key(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

 private:
  TextScreen& screen_;
  KeySource& keys_;
};

}  // namespace vortanex
