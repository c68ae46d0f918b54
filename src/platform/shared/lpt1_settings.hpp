#pragma once
// Where LPT1 goes, from the environment, read once when the program starts (every port):
//   VORTANEX_LPT1=...              another device, a file, a PDF or a print queue (each port
//                                  says which forms it serves; see lpt1_port.hpp);
//   VORTANEX_LPT1_FORMAT=raw|text  what a print queue's job or a file gets (raw by default);
//   VORTANEX_LPT1_TIMEOUT=SECONDS  how long a printer may take no byte before the run ends
//                                  with "Device timeout" (30 by default);
//   VORTANEX_LPT1_STATUS=FILE      every status read takes the first byte of FILE anew.
// An empty setting counts as unset.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace vortanex::platform {

enum class DocumentFormat { raw, text };

struct Lpt1Settings {
  std::optional<std::string> redirection;  // VORTANEX_LPT1
  std::optional<std::string> status_file;  // VORTANEX_LPT1_STATUS
  DocumentFormat format = DocumentFormat::raw;
  std::chrono::seconds timeout{30};
};

// The value of a setting by its name, nullopt when it is unset or empty.
using SettingLookup = std::function<std::optional<std::string>(const char* name)>;

// The settings that `lookup` gives; nullopt, with what is wrong in `problem`, when one of them
// holds a value that means nothing.
std::optional<Lpt1Settings> parse_lpt1_settings(const SettingLookup& lookup, std::string& problem);

// The same from the environment (in UTF-8 on every system).
std::optional<Lpt1Settings> read_lpt1_settings(std::string& problem);

}  // namespace vortanex::platform
