#pragma once
// The terminfo database: the description of $TERM, for the terminal on one file descriptor.
#include <string>
#include <string_view>
#include <vector>

#include "platform/vt/key_decoder.hpp"
#include "platform/vt/terminal_output.hpp"

namespace vortanex::platform::terminfo {

// Loads the description of $TERM for the terminal on `fd`; false with a message that says what
// to do when there is none.
bool load(int fd, std::string& error_message);
// Loads the description of the terminal type `type` in place of the one loaded before.
bool load_type(const char* type, int fd, std::string& error_message);

// The display's escape sequences from the loaded description, each one only if it is there.
TerminalCapabilities display_capabilities();
// The key decoder's table: the loaded description's keys, then the common sequences.
std::vector<KeySequence> key_sequences();

// A string capability as it is to be sent (padding dropped); empty when the terminal lacks it.
std::string string_capability(const char* name);
// A string capability with one or two parameters filled in; empty when the terminal lacks it.
std::string with_parameters(const char* name, int first, int second = 0);
// A stored string capability with one or two parameters filled in, padding dropped.
std::string filled(std::string_view capability, int first, int second = 0);
// A string capability exactly as stored (key capabilities); empty when absent.
std::string raw_string_capability(const char* name);
// A numeric capability; -1 when absent.
int number_capability(const char* name);
bool flag_capability(const char* name);

}  // namespace vortanex::platform::terminfo
