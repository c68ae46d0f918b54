#pragma once
// A pause that costs no processor time and still ends the run at once on a termination signal.
#include <chrono>

namespace vortanex::platform {

void pause_until(std::chrono::steady_clock::time_point until);

}  // namespace vortanex::platform
