#pragma once
// VORTANEX_LPT1 naming a print queue or network printer (cups:QUEUE, cups:, ipp://HOST[:PORT]/PATH,
// ipps://...): the forms, and the check at the start that such a setting can name a printer at
// all. Whether the host or queue exists is found out later, when the printer is asked.
#include <optional>
#include <string>

namespace vortanex::platform {

// Whether `redirection` is a print queue or network printer (cups:, ipp://, ipps://).
bool is_print_service(const std::string& redirection);

// What is wrong with such a setting when it cannot name a printer (no host, a port outside 1 to
// 65535, a blank or control character, a queue name with a character no queue has), or nothing.
std::optional<std::string> problem_with_print_service(const std::string& redirection);

}  // namespace vortanex::platform
