#include "console/fatal_error.hpp"

#include <cstdio>
#include <string>

#include "console/text_screen.hpp"

namespace vortanex {

namespace {

// Without a console of its own (a test that forgot one), the report still goes somewhere.
class StandardOutputConsole : public FatalErrorConsole {
 public:
  void begin_plain_output() override {}
  void write_plain(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  bool is_interactive() override { return false; }
  void pause_briefly() override {}
  void discard_typed_ahead() override {}
  void await_key_without_echo() override {}
};

StandardOutputConsole standard_output_console;
FatalErrorConsole* installed_console = nullptr;
TextScreen* installed_screen = nullptr;

FatalErrorConsole& console() {
  return installed_console != nullptr ? *installed_console : standard_output_console;
}

// The place of the failure: a 16-bit digest of the source file, then its line.
std::string failure_address(const char* file, int line) {
  std::uint32_t digest = 2166136261u;
  for (const char* c = file; *c != '\0'; ++c) {
    digest = (digest ^ static_cast<unsigned char>(*c)) * 16777619u;
  }
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", (digest ^ (digest >> 16)) & 0xFFFFu,
                static_cast<unsigned>(line) & 0xFFFFu);
  return address;
}

// The report is written from where the screen's cursor stands, over what the screen shows now.
FatalErrorConsole& begin_report() {
  if (installed_screen != nullptr) installed_screen->present();
  FatalErrorConsole& out = console();
  out.begin_plain_output();
  return out;
}

// The key wait where a user sits at the console, then the end of the run.
[[noreturn]] void end_run() {
  FatalErrorConsole& out = console();
  if (out.is_interactive()) {
    out.write_plain("\n");
    out.write_plain("Hit any key to return to system");
    out.pause_briefly();
    out.discard_typed_ahead();
    out.await_key_without_echo();
    out.write_plain("\n");
  }
  throw RunEnded{0};
}

}  // namespace

std::string_view fatal_error_message(int code) {
  switch (code) {
    case fatal_error::illegal_function_call: return "Illegal function call";
    case fatal_error::overflow: return "Overflow";
    case fatal_error::type_mismatch: return "Type mismatch";
    case fatal_error::device_timeout: return "Device timeout";
    case fatal_error::device_fault: return "Device fault";
    case fatal_error::out_of_paper: return "Out of paper";
    case fatal_error::device_io_error: return "Device I/O error";
    case fatal_error::device_unavailable: return "Device unavailable";
    default: return "Unprintable error";
  }
}

void install_fatal_error_console(FatalErrorConsole* console, TextScreen* screen) {
  installed_console = console;
  installed_screen = screen;
}

void report_fatal_error(int code, const char* file, int line) {
  FatalErrorConsole& out = begin_report();
  out.write_plain("\n");
  out.write_plain(fatal_error_message(code));
  out.write_plain(" in module VORTANEX at address " + failure_address(file, line));
  out.write_plain("\n");
  end_run();
}

void report_break() {
  FatalErrorConsole& out = begin_report();
  out.write_plain("*Break*");
  end_run();
}

}  // namespace vortanex
