#pragma once
// nec2c as the NEC-2 engine: each deck run in a private temporary folder, several at once, under
// a time limit, with a progress bar on standard error when that is a terminal. The folder and
// every run are gone however the analysis ends: finished, failed, timed out, or ended by a signal.
#include <string>

#include "antenna_model/nec_engine.hpp"

namespace vortanex::platform {

class Nec2cEngine : public antenna_model::NecEngine {
 public:
  // `program` names nec2c where it is not the one on PATH (tests).
  explicit Nec2cEngine(std::string program = "nec2c");
  antenna_model::EngineOutcome run(const std::vector<std::string>& decks, int time_limit_seconds,
                                   std::vector<std::string>& outputs, std::string& problem) override;

 private:
  std::string program_;
};

// The program found along PATH (or the name itself when it holds a "/"), or "" when there is none.
std::string find_on_path(const std::string& program);

}  // namespace vortanex::platform
