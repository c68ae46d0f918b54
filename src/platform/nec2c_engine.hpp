#pragma once
// nec2c as the NEC-2 engine: each deck run in a private temporary folder, several at once, under
// a time limit, with a progress bar on standard error when that is a terminal. The folder and
// every run are gone however the analysis ends: finished, failed, timed out, or ended by a signal.
#include <optional>
#include <string>

#include "antenna_model/nec_engine.hpp"

namespace vortanex::platform {

class Nec2cEngine : public antenna_model::NecEngine {
 public:
  // `time_limit_seconds` bounds the whole analysis; `program` names nec2c where it is not the one
  // on PATH (tests).
  explicit Nec2cEngine(int time_limit_seconds, std::string program = "nec2c");
  antenna_model::EngineOutcome run(const std::vector<std::string>& decks, std::vector<std::string>& outputs,
                                   std::string& problem) override;

 private:
  int time_limit_seconds_;
  std::string program_;
};

// VORTANEX_NEC2C_TIMEOUT: the analysis's time limit in whole seconds (default 600); nothing, with
// `problem` set, when the setting is not such a number.
std::optional<int> read_nec2c_time_limit(std::string& problem);

// The program found along PATH (or the name itself when it holds a "/"), or "" when there is none.
std::string find_on_path(const std::string& program);

}  // namespace vortanex::platform
