/*
 * Turns the environment's LPT1 settings into one Lpt1Settings, or into a sentence telling the user
 * which value is wrong. read_lpt1_settings() hands the environment reader to
 * parse_lpt1_settings(), which gets its values through that lookup alone and so works with any
 * other source. Checking stops at the first bad value, and `problem` is written only in that case.
 */
#include "platform/shared/lpt1_settings.hpp"

#include <charconv>
#include <cstdlib>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/shared/print_service_setting.hpp"

namespace vortanex::platform {
namespace {

std::optional<std::chrono::seconds> parse_seconds(const std::string& text) {
  constexpr long long longest = 24 * 60 * 60;
  long long seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // from_chars stops at the first character that is no digit, so the end must be checked too:
  // "30s" parses as 30 but leaves the "s" and is refused. Empty text and numbers too big for the
  // type come back as errors.
  if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > longest) {
    return std::nullopt;
  }
  return std::chrono::seconds(seconds);
}

std::optional<std::string> environment_setting(const char* name) {
#ifdef _WIN32
  // The wide environment, so that a path in any script survives the console's code page.
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide_name.c_str());
  if (value == nullptr || *value == L'\0') return std::nullopt;
  const int length = static_cast<int>(std::char_traits<wchar_t>::length(value));
  // The first call only measures. The length passed leaves out the terminator, so the size does
  // too and the string gets no trailing NUL.
  const int size = WideCharToMultiByte(CP_UTF8, 0, value, length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value, length, text.data(), size, nullptr, nullptr);
  return text;
#else
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
#endif
}

}  // namespace

std::optional<Lpt1Settings> parse_lpt1_settings(const SettingLookup& lookup, std::string& problem) {
  Lpt1Settings settings;
  settings.redirection = lookup("VORTANEX_LPT1");
  settings.status_file = lookup("VORTANEX_LPT1_STATUS");
  for (const char* form : {"file:", "pdf:"}) {
    // Only the bare prefix is refused; "file:/tmp/a" differs from "file:" and passes, as does an
    // unset redirection.
    if (settings.redirection == form) {
      problem = "VORTANEX_LPT1 is \"" + *settings.redirection + "\": name the file after " + form + " (" + form +
                "$HOME/design" + (form[0] == 'p' ? ".pdf" : ".txt") + ").";
      return std::nullopt;
    }
  }
  if (const auto format = lookup("VORTANEX_LPT1_FORMAT")) {
    if (*format == "text") {
      settings.format = DocumentFormat::text;
    } else if (*format != "raw") {
      problem = "VORTANEX_LPT1_FORMAT is \"" + *format + "\": use raw or text.";
      return std::nullopt;
    }
  }
  if (const auto timeout = lookup("VORTANEX_LPT1_TIMEOUT")) {
    const auto seconds = parse_seconds(*timeout);
    if (!seconds) {
      problem = "VORTANEX_LPT1_TIMEOUT is \"" + *timeout +
                "\": give the printer time-out as whole seconds, from 1 to 86400.";
      return std::nullopt;
    }
    settings.timeout = *seconds;
  }
  // Other redirections, such as a device path, are taken here without a check.
  if (settings.redirection && is_print_service(*settings.redirection)) {
    if (auto wrong = problem_with_print_service(*settings.redirection)) {
      problem = std::move(*wrong);
      return std::nullopt;
    }
  }
  return settings;
}

std::optional<Lpt1Settings> read_lpt1_settings(std::string& problem) {
  return parse_lpt1_settings(environment_setting, problem);
}

}  // namespace vortanex::platform
