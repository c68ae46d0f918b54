// The command line every entry answers before the program runs: --help, --version, and a refusal
// of everything else.
#include "app/command_line.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace vortanex {

namespace {

// What every port's usage text begins with: the keys; the port's printer paragraph follows.
constexpr const char* usage_text = R"(Usage: vortanex
       vortanex --help | --version

Vortanex designs loop yagi antennas for 130 to 2500 MHz. It asks for the
frequency, the number of elements (6 to 99) and where the design goes (S for
the screen, P for the printer), then gives every construction dimension in
inches and millimetres.

Keys while answering a question:
  Left, Right, Home, End  move along the answer
  Ctrl-Left, Ctrl-Right   move a word at a time
  Backspace, Del          delete before / at the cursor
  Ins                     switch between overwriting and inserting
  Esc, Ctrl-End           clear the answer / clear it from the cursor on
  Enter                   give the answer (Q to the frequency question quits)
  Ctrl-C                  stop the program
On the report pages: 1 and 2 turn the page, R starts again, Q quits.
On the printer warning screen: Q gives up and goes back to the title screen.

)";

}  // namespace

std::optional<int> answer_arguments(int argc, char** argv, const char* printer_help, const char* version_text) {
  if (argc == 1) return std::nullopt;
  std::string text;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) text = std::string(usage_text) + printer_help;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) text = std::string(version_text) + "\n";
  if (text.empty()) {
    if (argc == 2) {
      std::fprintf(stderr, "vortanex: no such argument: %s\n", argv[1]);
    } else {
      std::fprintf(stderr, "vortanex: too many arguments\n");
    }
    std::fprintf(stderr,
                 "Start it without arguments and answer its questions; vortanex --help shows\n"
                 "the keys and the printer settings.\n");
    return 2;
  }
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    std::perror("vortanex: standard output");
    return 1;
  }
  return 0;
}

}  // namespace vortanex
