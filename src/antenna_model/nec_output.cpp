/*
 * Reads the text nec2c prints and returns one result per frequency, or nothing and a reason. A
 * single pass over the lines looks for section headings; a frequency heading opens a new result,
 * and the feed and pattern sections that follow fill in the latest one. A figure that fails to
 * parse stops the pass at once. After it, the end-of-run line must have been seen and each
 * frequency must have both its impedance and its pattern.
 */
#include "antenna_model/nec_output.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace vortanex::antenna_model {
namespace {

// Carriage returns count as blanks, so text with Windows line ends splits the same way. A blank
// line gives an empty list, which the pattern loop takes as the end of its table.
std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end > at) words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// The whole word has to be a finite number: "1.5x", "nan" and figures out of a double's range are
// refused. value may have been overwritten even when the answer is false.
bool number_of(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(word.c_str(), &end);
  return errno == 0 && end == word.c_str() + word.size() && std::isfinite(value);
}

// Hands out views into the caller's text without copying, so that text must outlive them. The
// count starts at 1 with the first line read and serves the error messages.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', at_);
    // A last line without a line break is still delivered.
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(at_, end - at_);
    at_ = end + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int number_ = 0;
};

bool contains(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }

}  // namespace

std::optional<std::vector<FrequencyResult>> parse_nec_output(std::string_view output, std::string& problem) {
  std::vector<FrequencyResult> results;
  Lines lines(output);
  std::string_view line;
  bool ended = false;
  const auto unreadable = [&](const char* what) {
    problem = "nec2c's output line " + std::to_string(lines.number()) + " has " + what + " that cannot be read";
    return std::nullopt;
  };
  // Runs parallel to results. An impedance left at its default of 0 could not be told from one
  // that was read, so its arrival is recorded here.
  std::vector<bool> has_impedance;
  while (lines.next(line)) {
    if (contains(line, "FREQUENCY :") || contains(line, "FREQUENCY=")) {
      const std::vector<std::string> words = words_of(line.substr(line.find("FREQUENCY") + 9));
      double mhz = 0;
      // The colon may stand alone or touch the figure: ": 1296" and ":1296" both give 1296.
      std::size_t first = words.size() > 0 && words[0] == ":" ? 1 : 0;
      std::string figure = first < words.size() ? words[first] : "";
      if (!figure.empty() && figure[0] == ':') figure.erase(0, 1);
      if (!number_of(figure, mhz)) return unreadable("a frequency");
      results.push_back({mhz, {}, {}});
      has_impedance.push_back(false);
    } else if (contains(line, "ANTENNA INPUT PARAMETERS")) {
      if (results.empty()) return unreadable("a feed before any frequency");
      std::string_view header;
      // Two heading lines are passed over and the third holds the figures. If the text stops here,
      // ended is still false and the check after the loop reports it.
      if (!lines.next(header) || !lines.next(header) || !lines.next(line)) break;
      const std::vector<std::string> words = words_of(line);
      double resistance = 0;
      double reactance = 0;
      // Counted from 0, words 6 and 7 are the resistance and the reactance, so a shorter line is
      // refused before they are touched.
      if (words.size() < 8 || !number_of(words[6], resistance) || !number_of(words[7], reactance)) {
        return unreadable("a feed impedance");
      }
      results.back().impedance = {resistance, reactance};
      has_impedance.back() = true;
    } else if (contains(line, "RADIATION PATTERNS")) {
      if (results.empty()) return unreadable("a pattern before any frequency");
      // The header ends with the line of units.
      while (lines.next(line) && !contains(line, "DEGREES")) {
      }
      // The table runs to the first blank line. A second pattern under the same frequency is
      // appended to the first, which is how both cuts end up in one list in printed order.
      while (lines.next(line)) {
        const std::vector<std::string> words = words_of(line);
        if (words.empty()) break;
        PatternPoint point;
        // Theta, phi and the total gain are used; the two gain columns between them are skipped.
        if (words.size() < 5 || !number_of(words[0], point.theta) || !number_of(words[1], point.phi) ||
            !number_of(words[4], point.gain_dbi)) {
          return unreadable("a pattern point");
        }
        results.back().pattern.push_back(point);
      }
    } else if (contains(line, "TOTAL RUN TIME")) {
      ended = true;
    }
  }
  if (!ended) {
    problem = "nec2c's output ends before the end of its run";
    return std::nullopt;
  }
  if (results.empty()) {
    problem = "nec2c's output has no frequency in it";
    return std::nullopt;
  }
  // Names the first incomplete frequency, so one gap rejects the whole output.
  for (std::size_t k = 0; k < results.size(); ++k) {
    if (!has_impedance[k] || results[k].pattern.empty()) {
      problem = "nec2c's output has no feed impedance or pattern at " + std::to_string(results[k].frequency_mhz) + " MHz";
      return std::nullopt;
    }
  }
  return results;
}

}  // namespace vortanex::antenna_model
