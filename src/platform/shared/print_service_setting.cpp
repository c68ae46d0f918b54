/*
 * Tells print services from other redirections by their prefix and checks how the setting is
 * written, without contacting a printer. Call is_print_service() first: the address checks count
 * on "://" being present in whatever does not start with "cups:".
 */
#include "platform/shared/print_service_setting.hpp"

#include <algorithm>
#include <string_view>

namespace vortanex::platform {

bool is_print_service(const std::string& redirection) {
  const std::string_view name = redirection;
  return name.starts_with("ipp://") || name.starts_with("ipps://") || name.starts_with("cups:");
}

std::optional<std::string> problem_with_print_service(const std::string& redirection) {
  const std::string_view value = redirection;
  const auto problem = [&redirection](std::string_view what) {
    return "VORTANEX_LPT1 is \"" + redirection + "\": " + std::string(what) + ".";
  };
  if (std::any_of(value.begin(), value.end(), [](char c) {
        // As a signed char, a UTF-8 byte above 127 would be negative and pass for a control
        // character.
        const auto code = static_cast<unsigned char>(c);
        return code <= ' ' || code == 127;
      })) {
    return problem("a printer's name or address holds no blank or control character");
  }
  if (value.starts_with("cups:")) {
    // The search starts after the five characters of "cups:", so "cups:" alone passes.
    if (value.find_first_of("/\\#?'\"", 5) != std::string_view::npos) {
      return problem("a print queue's name holds none of / \\ # ? ' \" (lpstat -e lists the queues)");
    }
    return std::nullopt;
  }
  const std::string_view rest = value.substr(value.find("://") + 3);
  std::string_view authority = rest.substr(0, rest.find('/'));
  // User information may hold a colon, so it goes before the port is looked for: "me:x@host:631"
  // becomes "host:631".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::optional<std::string_view> port;
  // Brackets come first because an IPv6 address has colons of its own: "[::1]:631" gives host
  // "::1" and port "631".
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return problem("an IPv6 address goes in brackets: ipp://[ADDRESS]:PORT/PATH");
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return problem("the host is followed by :PORT or /PATH");
      port = authority.substr(close + 2);
    }
  } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return problem("name the printer's host: ipp://HOST[:PORT]/PATH");
  if (port) {
    // At most five digits, so stol cannot overflow; an empty port, as in "host:", becomes 0 and is
    // refused below.
    const bool digits = !port->empty() && port->size() <= 5 &&
                        std::all_of(port->begin(), port->end(), [](char c) { return c >= '0' && c <= '9'; });
    const long number = digits ? std::stol(std::string(*port)) : 0;
    if (number < 1 || number > 65535) return problem("the port is a number from 1 to 65535");
  }
  return std::nullopt;
}

}  // namespace vortanex::platform
