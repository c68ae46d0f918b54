/*
 * Turns the program's arguments into a CommandLine and acts on it. read_command_line scans the
 * arguments from left to right, returns a refusal at the first bad one, and judges combinations of
 * options only after the scan, so their order does not matter there. answer_command_line switches
 * on the resulting action: help, version and designs go to standard output through write_out,
 * refusals go to standard error, and an analysis runs through the engine before its picture and
 * table are written. Number values pass through the same parse_number as the interactive
 * questions, with a temporary fatal error console catching its report.
 */
#include "app/command_line.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/script_output.hpp"

#include "console/fatal_error.hpp"
#include "console/text_services.hpp"

namespace vortanex {
namespace {

// Two spellings may share one value, as analyse and analyze do; the ambiguity test compares these
// values and not the names.
enum class Option { help, version, frequency, elements, format, analyse, svg, element_diameter, time_limit };

struct OptionName {
  std::string_view name;
  Option option;
  // When true, the value is what follows the equals sign or else the whole next argument; when
  // false, an equals sign is refused.
  bool takes_value;
};

// --analyze is --analyse as American spelling has it; an abbreviation of both is no ambiguity.
constexpr OptionName option_names[] = {
    {"help", Option::help, false},           {"version", Option::version, false},
    {"frequency", Option::frequency, true},  {"elements", Option::elements, true},
    {"format", Option::format, true},        {"analyse", Option::analyse, false},
    {"analyze", Option::analyse, false},     {"svg", Option::svg, true},
    {"element-diameter", Option::element_diameter, true}, {"time-limit", Option::time_limit, true},
};

constexpr std::string_view see_help = " (vortanex --help lists the options)";

// parse_number ends the run where a number cannot be a double at all ("Overflow", "Type
// mismatch"): the questions' fatal error report. Here the run has not begun, so the report is
// caught and the value refused like any other.
class CapturedReport : public FatalErrorConsole {
 public:
  void begin_plain_output() override {}
  // The report may come in several pieces, so each is appended and the whole is searched only
  // after the run has ended.
  void write_plain(std::string_view text) override { said += text; }
  bool is_interactive() override { return false; }
  void pause_briefly() override {}
  void discard_typed_ahead() override {}
  void await_key_without_echo() override {}
  std::string said;
};

// The result is empty only when parse_number ended the run, and `why` is filled in only then. A
// number that was read but lies out of range comes back as it is, for the caller to judge.
std::optional<double> number_as_the_questions_read_it(const std::string& value, std::string& why) {
  CapturedReport report;
  install_fatal_error_console(&report);
  std::optional<double> number;
  try {
    number = parse_number(value);
  } catch (const RunEnded&) {
    // Cuts the bare message out of the report: "\nOverflow in module X" gives "Overflow". Without
    // " in module" the end is npos, and the rest of the report is kept.
    const std::size_t start = report.said.find_first_not_of('\n');
    const std::size_t end = report.said.find(" in module");
    why = start == std::string::npos ? "" : report.said.substr(start, end - start);
  }
  // Both the normal path and the caught one pass here, so the console pointer is dropped before
  // the local report goes out of scope.
  install_fatal_error_console(nullptr);
  return number;
}

// The other fields keep their defaults, since a refusal is answered from its message alone.
CommandLine refusal(std::string message) {
  CommandLine refused;
  refused.action = CommandAction::refuse;
  refused.message = "vortanex: " + std::move(message);
  return refused;
}

std::string in_quotes(const std::string& value) { return "\"" + value + "\""; }

// A number option's value it does not take: what it takes, the value, and why it is no number.
CommandLine refusal_of_value(const std::string& takes, const std::string& value, const std::string& why) {
  // The bracket appears only when the parser gave a reason: 100 MHz is a readable number out of
  // range, so its refusal ends after the quoted value.
  return refusal(takes + ", not " + in_quotes(value) + (why.empty() ? "" : " (" + why + ")"));
}

}  // namespace

// An option given twice overwrites its earlier value, so "--elements 10 --elements 12" asks for
// 12; help and version are the exception, where the first one given stays.
CommandLine read_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  // The default action is run_program, so an untouched CommandLine starts the interactive
  // calculator.
  if (arguments.empty()) return line;
  // Remembers --help or --version without ending the scan, so a bad argument after it is still
  // refused.
  std::optional<CommandAction> informational;
  // These flags record that an option was given. The fields cannot tell, because they have
  // defaults: a typed diameter of 5 looks like one left alone.
  bool has_frequency = false;
  bool has_elements = false;
  bool has_format = false;
  bool has_diameter = false;
  bool has_time_limit = false;
  bool analyse = false;
  bool options_ended = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    // Catches whatever cannot be a long option: "--" itself, words with a single dash, plain
    // words, the empty string and everything after the end of the options. The branch either
    // continues or returns, so the code below sees only "--" followed by at least one character.
    if (options_ended || argument.size() < 3 || argument.compare(0, 2, "--") != 0) {
      if (!options_ended && argument == "--") {
        options_ended = true;
        continue;
      }
      // A lone "-" has size one and is therefore reported as a plain argument, not as an unknown
      // option.
      if (!options_ended && argument.size() > 1 && argument[0] == '-') {
        return refusal("no such option: " + argument + std::string(see_help));
      }
      return refusal("takes options only, not " + in_quotes(argument) + std::string(see_help));
    }
    // In "--format=json" the equals sign is at 8, so the name is the 6 characters from position 2
    // and the value starts at 9. Only the first equals sign splits, so a value may contain others.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    // An exact name, else the one option the abbreviation can stand for.
    const OptionName* found = nullptr;
    std::string candidates;
    bool ambiguous = false;
    for (const OptionName& option : option_names) {
      // An exact name wins at once and clears any ambiguity met earlier in the table, so a full
      // name stays usable even if it also begins another option's name.
      if (option.name == name) {
        found = &option;
        ambiguous = false;
        break;
      }
      // A name longer than the option's cannot match, because substr stops at the option's end.
      // "--element" begins both elements and element-diameter and is ambiguous; "--analy" begins
      // two spellings of one option and is not. An empty name, as in "--=x", begins them all and
      // is refused as ambiguous.
      if (option.name.substr(0, name.size()) == name) {
        if (found != nullptr && found->option != option.option) ambiguous = true;
        // Lists the first match and the later ones that mean another option, so the message does
        // not offer both spellings of analyse as a choice.
        if (found == nullptr || found->option != option.option) {
          candidates += (candidates.empty() ? "--" : " or --") + std::string(option.name);
        }
        // The first match stays the reference that later matches are compared with.
        if (found == nullptr) found = &option;
      }
    }
    if (ambiguous) return refusal("--" + name + " is ambiguous: " + candidates + std::string(see_help));
    if (found == nullptr) return refusal("no such option: --" + name + std::string(see_help));
    // From here on messages give the option's full name, even where an abbreviation was typed.
    const std::string full = "--" + std::string(found->name);
    std::string value;
    if (found->takes_value) {
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (at + 1 < arguments.size()) {
        // The next argument is taken as it stands, even when it begins with dashes: "--svg
        // --analyse" names a file called "--analyse". The increment keeps the loop from reading it
        // again as an option.
        value = arguments[++at];
      } else {
        return refusal(full + " needs a value" + std::string(see_help));
      }
    } else if (equals != std::string::npos) {
      return refusal(full + " takes no value" + std::string(see_help));
    }
    std::string why;
    switch (found->option) {
      case Option::help:
      case Option::version:
        if (!informational) {
          informational = found->option == Option::help ? CommandAction::show_help : CommandAction::show_version;
        }
        break;
      case Option::frequency: {
        const std::optional<double> mhz = number_as_the_questions_read_it(value, why);
        // Written as a negated range so that a NaN, for which both comparisons are false, is
        // refused too.
        if (!mhz || !(*mhz >= 130 && *mhz <= 2500)) {
          return refusal_of_value("--frequency takes MHz from 130 to 2500", value, why);
        }
        line.inputs.frequency_mhz = *mhz;
        has_frequency = true;
        break;
      }
      case Option::elements: {
        const std::optional<double> count = number_as_the_questions_read_it(value, why);
        // The whole part is taken before the range is checked: 99.9 counts as 99 and passes, while
        // 5.9 counts as 5 and is refused.
        const double whole = count ? std::floor(*count) : 0;
        if (!count || !(whole >= 6 && whole <= 99)) {
          return refusal_of_value("--elements takes 6 to 99 elements", value, why);
        }
        line.inputs.element_count = whole;
        has_elements = true;
        break;
      }
      case Option::format:
        if (value == "listing") {
          line.format = DesignFormat::listing;
        } else if (value == "json") {
          line.format = DesignFormat::json;
        } else if (value == "csv") {
          line.format = DesignFormat::csv;
        } else if (value == "nec") {
          line.format = DesignFormat::nec;
        } else {
          return refusal("--format takes listing, json, csv or nec, not " + in_quotes(value));
        }
        // Set for "listing" as well, so that naming the default format next to --analyse is still
        // noticed below.
        has_format = true;
        break;
      case Option::analyse:
        analyse = true;
        break;
      case Option::svg:
        // An empty path later means that no picture was asked for, so it cannot be let through as
        // a file name.
        if (value.empty()) return refusal("--svg needs the name of the file to write");
        line.svg_path = value;
        break;
      case Option::element_diameter: {
        const std::optional<double> mm = number_as_the_questions_read_it(value, why);
        if (!mm || !(*mm >= 0.1 && *mm <= 50)) {
          return refusal_of_value("--element-diameter takes millimetres from 0.1 to 50", value, why);
        }
        line.element_diameter_mm = *mm;
        has_diameter = true;
        break;
      }
      case Option::time_limit: {
        const std::optional<double> seconds = number_as_the_questions_read_it(value, why);
        if (!seconds || !(*seconds >= 1 && *seconds <= 86400)) {
          return refusal_of_value("--time-limit takes seconds from 1 to 86400", value, why);
        }
        // The cast drops the fraction, so 1.9 becomes 1; the range check before it keeps the value
        // within an int and at least 1.
        line.time_limit_seconds = static_cast<int>(*seconds);
        has_time_limit = true;
        break;
      }
    }
  }
  // Comes before the checks of combinations, so "--help --svg x.svg" shows the help although --svg
  // without --analyse would be refused.
  if (informational) {
    line.action = *informational;
    return line;
  }
  // Nothing but the end of the options ("vortanex --") is no option at all: the program runs.
  if (arguments.size() == 1 && options_ended) return line;
  if (!has_frequency || !has_elements) {
    return refusal("a design needs both --frequency MHZ and --elements N" + std::string(see_help));
  }
  if (analyse && has_format) return refusal("--analyse prints its own table: leave out --format");
  if (!line.svg_path.empty() && !analyse) return refusal("--svg goes with --analyse");
  if (has_time_limit && !analyse) return refusal("--time-limit goes with --analyse");
  // The diameter goes only into the NEC model, which a printed design builds for the nec format
  // alone; with the other formats it would have no effect, so it is refused.
  if (has_diameter && !analyse && line.format != DesignFormat::nec) {
    return refusal("--element-diameter shapes the NEC-2 model: give it with --format nec or --analyse");
  }
  line.action = analyse ? CommandAction::analyse : CommandAction::print_design;
  return line;
}

}  // namespace vortanex

// ---- Answering it.

namespace vortanex {
namespace {

constexpr const char* usage_text = R"(Usage: vortanex
       vortanex --frequency MHZ --elements N [--format listing|json|csv|nec]
                [--element-diameter MM]
       vortanex --frequency MHZ --elements N --analyse [--svg FILE]
                [--element-diameter MM] [--time-limit SECONDS]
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

For scripts, with no terminal needed, one design goes to standard output:
  --frequency MHZ         130 to 2500, read as the frequency question reads it
  --elements N            6 to 99 (the whole part of N)
  --format listing        the printed listing's 46 lines as text (the default)
  --format json           the inputs and the sixteen dimensions: exact inches
                          and millimetres, and the figures the report shows
  --format csv            one row per dimension, a header row first
  --format nec            the NEC-2 card deck (xnec2c, 4nec2, nec2c)
  --element-diameter MM   the model's tubing (default 5 mm, as the notes say)
  --analyse, --analyze    run nec2c over the frequency +-3 % in 13 steps: gain,
                          front-to-back ratio, impedance and SWR on 50 ohms;
                          the beamwidths and a polar plot of both planes
  --svg FILE              with --analyse: both patterns and the sweep as SVG
  --time-limit SECONDS    with --analyse: give up when nec2c takes longer than
                          this in all (default 600)
  --                      ends the options
Each option may be abbreviated to any beginning that names it alone.

)";

constexpr const char* copyright_text =
    "Copyright (c) the Vortanex developers.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The flush pushes buffered bytes out now, so a full disk or a closed pipe shows up here as false
// and not unnoticed at exit.
bool written(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

// Returns the exit status itself: 0, or 1 after perror has said why, called directly after the
// failure while errno still belongs to it.
int write_out(const std::string& text) {
  if (written(stdout, text)) return 0;
  std::perror("vortanex: standard output");
  return 1;
}

// Why the picture's file cannot be made where it is named: its folder is missing, or the name is
// a folder's; empty when it can be tried.
std::string svg_place_problem(const std::string& path) {
  if (path.empty()) return {};
  namespace fs = std::filesystem;
  // With an error_code, is_directory answers false on failure and does not throw, so a path that
  // cannot be examined is treated as no folder.
  std::error_code error;
  if (fs::is_directory(fs::path(path), error)) return "it is a folder";
  const fs::path folder = fs::path(path).parent_path();
  // A bare file name has an empty parent path and means the current folder, so there is nothing to
  // look up.
  if (!folder.empty() && !fs::is_directory(folder, error)) return "no folder " + folder.string();
  return {};
}

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv, const char* printer_help, const char* version_text,
                                       antenna_model::NecEngine* engine) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const CommandLine line = read_command_line(arguments);
  switch (line.action) {
    case CommandAction::run_program: return std::nullopt;
    case CommandAction::refuse:
      std::fprintf(stderr, "%s\n", line.message.c_str());
      return usage_status;
    case CommandAction::show_help:
      return write_out(std::string(usage_text) + printer_help + "\nReport bugs as the README says: " +
                       VORTANEX_README_PATH + "\n");
    case CommandAction::show_version: return write_out(std::string(version_text) + "\n" + copyright_text);
    case CommandAction::print_design: return write_out(design_text(line));
    case CommandAction::analyse: break;
  }
  // Tested only for the analysis, so help, version and printed designs work without an engine.
  if (engine == nullptr) {
    std::fprintf(stderr, "vortanex: the analysis needs nec2c, which this build cannot run: use the POSIX build\n");
    return engine_missing_status;
  }
  // A picture that cannot be written is said at once, not after minutes of nec2c.
  if (const std::string problem = svg_place_problem(line.svg_path); !problem.empty()) {
    std::fprintf(stderr, "vortanex: cannot write %s: %s\n", line.svg_path.c_str(), problem.c_str());
    return 1;
  }
  // The analysis is finished before the picture's file is opened, so a failed run leaves an
  // existing file as it was.
  const AnalysisResult result = analyse_design(line, *engine);
  if (result.exit_status != 0) {
    std::fprintf(stderr, "vortanex: %s\n", result.problem.c_str());
    return result.exit_status;
  }
  if (!line.svg_path.empty()) {
    // Binary mode keeps the line feeds as they are on Windows.
    std::FILE* file = std::fopen(line.svg_path.c_str(), "wb");
    const bool saved = file != nullptr && written(file, result.svg);
    // The file is closed even when writing failed. A failing close is reported here only if the
    // writing had succeeded; otherwise the next branch reports, so one message appears either way.
    if (file != nullptr && std::fclose(file) != 0 && saved) {
      std::fprintf(stderr, "vortanex: cannot write %s\n", line.svg_path.c_str());
      return 1;
    }
    if (!saved) {
      std::fprintf(stderr, "vortanex: cannot write %s: %s\n", line.svg_path.c_str(), std::strerror(errno));
      return 1;
    }
  }
  // The table goes out last, so a picture that cannot be saved leaves standard output empty.
  return write_out(result.output);
}

}  // namespace vortanex
