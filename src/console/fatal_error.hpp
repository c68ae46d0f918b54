#pragma once
// The fatal error report: the only way a run ends other than a quit.
#include <cstdint>
#include <string_view>

namespace vortanex {

namespace fatal_error {
constexpr int illegal_function_call = 5;
constexpr int overflow = 6;
constexpr int type_mismatch = 13;
constexpr int device_timeout = 24;
constexpr int device_fault = 25;
constexpr int out_of_paper = 27;
constexpr int device_io_error = 57;
constexpr int device_unavailable = 68;
}  // namespace fatal_error

// The message of a fatal error code ("Overflow" for 6, ...).
std::string_view fatal_error_message(int code);

// The plain console on which the report is written: not the screen model's colours and
// positions, but text from where the cursor stands.
class FatalErrorConsole {
 public:
  virtual ~FatalErrorConsole() = default;
  // Makes the screen current and puts the console's output position at the screen cursor.
  virtual void begin_plain_output() = 0;
  // Writes text; "\n" is a line end.
  virtual void write_plain(std::string_view text) = 0;
  // Console input and output are both the interactive console (neither is redirected).
  virtual bool is_interactive() = 0;
  virtual void pause_briefly() = 0;
  virtual void discard_typed_ahead() = 0;
  virtual void await_key_without_echo() = 0;
};

class TextScreen;

// The console the reports go to, for the whole run (set up by the program's entry), and the
// screen whose latest state must be on show before the report is written over it.
void install_fatal_error_console(FatalErrorConsole* console, TextScreen* screen = nullptr);

// Thrown to end the run; only the program's entry (or a test harness) catches it. Unwinding
// closes the printer channel and restores the terminal.
struct RunEnded {
  int exit_status = 0;
};

// Writes the fatal error report of `code` and ends the run with exit status 0. The place of
// the failure in the report comes from the calling file and line.
[[noreturn]] void report_fatal_error(int code, const char* file = __builtin_FILE(),
                                     int line = __builtin_LINE());

// The break key during line input: "*Break*", then the key wait and the end of the run.
[[noreturn]] void report_break();

}  // namespace vortanex
