/*
 * Checks how a list of arguments becomes a CommandLine: an action together with the design inputs,
 * output format and analysis settings, or a refusal with its message. Accepted designs and
 * refusals are tables of cases, each run through one loop, while the remaining tests check single
 * calls. No state is carried from one call to the next, so cases can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.hpp"

namespace vortanex {
namespace {

// The list holds the arguments alone, without the program's name; taking a vector by value lets
// the tests write them as a braced list.
CommandLine read(std::vector<std::string> arguments) { return read_command_line(arguments); }

TEST(CommandLine, NoOptionsRunTheProgram) {
  EXPECT_EQ(read({}).action, CommandAction::run_program);
  // The end of the options alone, as getopt_long reads it, leaves no option either.
  EXPECT_EQ(read({"--"}).action, CommandAction::run_program);
  // The first -- ends the options, which makes the second an ordinary argument, and those are
  // refused.
  EXPECT_EQ(read({"--", "--"}).action, CommandAction::refuse);
}

TEST(CommandLine, DesignsTakeTheValuesAsTheQuestionsReadThem) {
  struct Case {
    std::vector<std::string> arguments;
    double frequency;
    double elements;
    DesignFormat format;
  };
  // The count loses its fraction before the upper limit is applied, so 99.99 passes as 99, while
  // 100 is refused further down.
  const Case cases[] = {
      {{"--frequency", "1296", "--elements", "20"}, 1296, 20, DesignFormat::listing},
      {{"--frequency=435.5", "--elements=6", "--format=json"}, 435.5, 6, DesignFormat::json},
      // The element count's whole part; a number at the start of the text, as parse_number reads it.
      {{"--elements", "20.9", "--frequency", "1296 MHz", "--format", "csv"}, 1296, 20, DesignFormat::csv},
      {{"--frequency", "  2.5E3", "--elements", "99.99"}, 2500, 99, DesignFormat::listing},
      {{"--frequency", "130", "--elements", "6", "--format", "nec"}, 130, 6, DesignFormat::nec},
      // Abbreviations, as getopt_long takes them; the later of two values.
      {{"--freq", "144", "--elements", "8", "--form", "listing", "--freq", "145"}, 145, 8, DesignFormat::listing},
      // -- ends the options.
      {{"--frequency", "1296", "--elements", "20", "--"}, 1296, 20, DesignFormat::listing},
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.arguments);
    // The trace names a case by its first two arguments, so every row here needs at least two.
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    // A refused case has no design to compare, so the test stops here and shows the refusal's
    // message.
    ASSERT_EQ(line.action, CommandAction::print_design) << line.message;
    EXPECT_EQ(line.inputs.frequency_mhz, c.frequency);
    EXPECT_EQ(line.inputs.element_count, c.elements);
    EXPECT_EQ(line.format, c.format);
  }
}

TEST(CommandLine, AnalysisAndItsOptions) {
  CommandLine line = read({"--frequency", "1296", "--elements", "20", "--analyze", "--svg", "p.svg",
                           "--element-diameter", "4", "--time-limit", "30"});
  ASSERT_EQ(line.action, CommandAction::analyse) << line.message;
  EXPECT_EQ(line.time_limit_seconds, 30);
  // Without --time-limit the analysis gets 600 seconds. This call also uses the other spelling of
  // the option, which must select the same action.
  EXPECT_EQ(read({"--frequency", "1296", "--elements", "20", "--analyse"}).time_limit_seconds, 600);
  EXPECT_EQ(line.svg_path, "p.svg");
  EXPECT_EQ(line.element_diameter_mm, 4);
  // This prefix fits both spellings, yet it is not ambiguous because they mean the same option.
  EXPECT_EQ(read({"--frequency", "1296", "--elements", "20", "--analy"}).action, CommandAction::analyse);
  // The diameter is also accepted without an analysis when the format is nec; the action is still
  // to print the design.
  line = read({"--frequency", "1296", "--elements", "20", "--format", "nec", "--element-d", "6.35"});
  EXPECT_EQ(line.action, CommandAction::print_design);
  EXPECT_EQ(line.element_diameter_mm, 6.35);
}

TEST(CommandLine, HelpAndVersionByAbbreviationTheFirstOneWinning) {
  EXPECT_EQ(read({"--hel"}).action, CommandAction::show_help);
  EXPECT_EQ(read({"--vers"}).action, CommandAction::show_version);
  // One letter is enough here because no other option begins with it; --e in the refusals below
  // fits two options and is turned down.
  EXPECT_EQ(read({"--h"}).action, CommandAction::show_help);
  // Whichever of the two comes first decides, and the other is ignored.
  EXPECT_EQ(read({"--version", "--help"}).action, CommandAction::show_version);
  EXPECT_EQ(read({"--help", "--"}).action, CommandAction::show_help);
}

TEST(CommandLine, RefusalsAreOneLineNamingWhatIsAccepted) {
  // The message is only a fragment that the refusal must contain, so a row can give just the part
  // that matters to it.
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Several rows sit just outside a limit, such as 129.99 against 130 and 5.99 against 6. Others
  // show where abbreviation ends: --versions is longer than the option it resembles, so it matches
  // nothing. The later rows have well-formed options in combinations that do not go together, such
  // as --svg without --analyse.
  const Case cases[] = {
      {{"--frequency", "129.99", "--elements", "20"}, "--frequency takes MHz from 130 to 2500, not \"129.99\""},
      {{"--frequency", "abc", "--elements", "20"}, "--frequency takes MHz from 130 to 2500, not \"abc\""},
      {{"--frequency", "1e999", "--elements", "20"}, "not \"1e999\" (Overflow)"},
      {{"--frequency", "1296.5%", "--elements", "20"}, "(Type mismatch)"},
      {{"--frequency", "1296", "--elements", "5.99"}, "--elements takes 6 to 99 elements, not \"5.99\""},
      {{"--frequency", "1296", "--elements", "100"}, "--elements takes 6 to 99"},
      {{"--frequency", "1296", "--elements", "20", "--format", "xml"}, "--format takes listing, json, csv or nec, not \"xml\""},
      {{"--frequency", "1296", "--elements"}, "--elements needs a value"},
      {{"--frequency", "1296"}, "a design needs both --frequency MHZ and --elements N"},
      {{"--elements", "20", "--help=x"}, "--help takes no value"},
      {{"--e", "20"}, "--e is ambiguous: --elements or --element-diameter"},
      {{"--colour"}, "no such option: --colour"},
      {{"--versions"}, "no such option: --versions"},
      {{"-h"}, "no such option: -h"},
      {{"--version", "x"}, "takes options only, not \"x\""},
      {{""}, "takes options only, not \"\""},
      {{"--", "--help"}, "takes options only, not \"--help\""},
      {{"--frequency", "1296", "--elements", "20", "--analyse", "--format", "json"}, "--analyse prints its own table"},
      {{"--frequency", "1296", "--elements", "20", "--svg", "x.svg"}, "--svg goes with --analyse"},
      {{"--frequency", "1296", "--elements", "20", "--element-diameter", "5"}, "--element-diameter shapes the NEC-2 model"},
      {{"--frequency", "1296", "--elements", "20", "--analyse", "--element-diameter", "0"}, "from 0.1 to 50"},
      {{"--frequency", "1296", "--elements", "20", "--analyse", "--time-limit", "0.5"}, "--time-limit takes seconds from 1 to 86400"},
      {{"--frequency", "1296", "--elements", "20", "--time-limit", "5"}, "--time-limit goes with --analyse"},
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.arguments);
    // These are expectations rather than assertions, so one failing row does not hide the rows
    // after it.
    EXPECT_EQ(line.action, CommandAction::refuse) << c.message;
    // Searching backwards from position 0 can match only at the start, so this requires the
    // program's name as a prefix.
    EXPECT_EQ(line.message.rfind("vortanex: ", 0), 0u) << line.message;
    EXPECT_NE(line.message.find(c.message), std::string::npos) << line.message;
    // A refusal has to stay on a single line, even when it quotes an argument.
    EXPECT_EQ(line.message.find('\n'), std::string::npos) << line.message;
  }
}

}  // namespace
}  // namespace vortanex
