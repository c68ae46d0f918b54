#pragma once
// The NEC-2 engine as the analysis sees it: decks in, printed outputs out. The POSIX port runs
// nec2c behind it; tests put recorded outputs there.
#include <string>
#include <vector>

namespace vortanex::antenna_model {

enum class EngineOutcome {
  done,
  missing,    // no engine on this system
  failed,     // a run failed, or did not finish within its time limit
};

class NecEngine {
 public:
  virtual ~NecEngine() = default;
  // Runs every deck within `time_limit_seconds` in all and gives each one's printed output, in
  // the decks' order; on failure `problem` says what went wrong in one line.
  virtual EngineOutcome run(const std::vector<std::string>& decks, int time_limit_seconds,
                            std::vector<std::string>& outputs, std::string& problem) = 0;
};

}  // namespace vortanex::antenna_model
