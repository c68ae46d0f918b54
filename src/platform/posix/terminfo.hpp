#pragma once
// The terminal's terminfo description, as ncurses' terminfo level (libtinfo) reads it. Only
// terminfo.cpp sees libtinfo's header: its macros (bell, columns, clear_screen...) would rename
// names of ours anywhere else.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vt/key_decoder.hpp"
#include "platform/vt/terminal_output.hpp"

struct term;  // libtinfo's TERMINAL

namespace vortanex::platform::terminfo {

// One loaded description; its owner keeps it for as long as it needs its capabilities.
class Description {
 public:
  Description(Description&& other) noexcept;
  Description& operator=(Description&& other) noexcept;
  Description(const Description&) = delete;
  Description& operator=(const Description&) = delete;
  ~Description();

  // The display's escape sequences, each one only if it is there.
  TerminalCapabilities display_capabilities() const;
  // The key decoder's table: the description's keys, then the common sequences.
  std::vector<KeySequence> key_sequences() const;

  // A string capability as it is to be sent (padding dropped); empty when the terminal lacks it.
  std::string string_capability(const char* name) const;
  // A string capability with one or two parameters filled in; empty when the terminal lacks it
  // or it cannot be filled safely.
  std::string with_parameters(const char* name, int first, int second = 0) const;
  // A string capability exactly as stored (key capabilities); empty when absent.
  std::string raw_string_capability(const char* name) const;
  // A numeric capability; -1 when absent.
  int number_capability(const char* name) const;
  bool flag_capability(const char* name) const;

 private:
  friend std::optional<Description> load_type(const char* type, std::string& error_message);
  explicit Description(::term* loaded) : loaded_(loaded) {}
  // Makes this description the one libtinfo's look-ups read.
  void select() const;

  ::term* loaded_;
};

// The description of $TERM; none, with a message that says what to do, when there is none.
std::optional<Description> load(std::string& error_message);
// The description of the terminal type `type`.
std::optional<Description> load_type(const char* type, std::string& error_message);

// Whether a stored string capability can be filled with numbers safely: not where it takes
// strings, nor where it divides by a computed number.
bool fills_safely(std::string_view capability);
// A stored string capability with one or two parameters filled in, padding dropped; empty when
// it cannot be filled safely.
std::string filled(std::string_view capability, int first, int second = 0);
// The same for a capability that fills_safely() has passed: a display fills the same few many
// times.
std::string filled_vetted(const std::string& capability, int first, int second = 0);

}  // namespace vortanex::platform::terminfo
