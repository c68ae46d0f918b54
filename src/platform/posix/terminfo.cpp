#include "platform/posix/terminfo.hpp"

// The terminfo database read directly rather than through a library: the compiled description of
// $TERM in the format of term(5) (16-bit or 32-bit numbers, with the extended capabilities that
// follow the standard ones), and the parameter language of its strings. The program needs one
// file and a few dozen strings of it, and reading them itself keeps its start-up short.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vortanex::platform::terminfo {
namespace {

// The standard capabilities in the order of the compiled format.
constexpr const char* boolean_names[] = {
    "bw", "am", "xsb", "xhp", "xenl", "eo", "gn", "hc", "km", "hs", "in", "da", "db", "mir", "msgr",
    "os", "eslok", "xt", "hz", "ul", "xon", "nxon", "mc5i", "chts", "nrrmc", "npc", "ndscr", "ccc",
    "bce", "hls", "xhpa", "crxm", "daisy", "xvpa", "sam", "cpix", "lpix",
    // The termcap-era capabilities that ncurses keeps after the standard ones.
    "OTbs", "OTns", "OTnc", "OTMT", "OTNL", "OTpt", "OTxr",
};
constexpr const char* number_names[] = {
    "cols", "it", "lines", "lm", "xmc", "pb", "vt", "wsl", "nlab", "lh", "lw", "ma", "wnum",
    "colors", "pairs", "ncv", "bufsz", "spinv", "spinh", "maddr", "mjump", "mcs", "mls", "npins",
    "orc", "orl", "orhi", "orvi", "cps", "widcs", "btns", "bitwin", "bitype",
    // The termcap-era capabilities that ncurses keeps after the standard ones.
    "OTug", "OTdC", "OTdN", "OTdB", "OTdT", "OTkn",
};
constexpr const char* string_names[] = {
    "cbt", "bel", "cr", "csr", "tbc", "clear", "el", "ed", "hpa", "cmdch", "cup", "cud1", "home",
    "civis", "cub1", "mrcup", "cnorm", "cuf1", "ll", "cuu1", "cvvis", "dch1", "dl1", "dsl", "hd",
    "smacs", "blink", "bold", "smcup", "smdc", "dim", "smir", "invis", "prot", "rev", "smso",
    "smul", "ech", "rmacs", "sgr0", "rmcup", "rmdc", "rmir", "rmso", "rmul", "flash", "ff", "fsl",
    "is1", "is2", "is3", "if", "ich1", "il1", "ip", "kbs", "ktbc", "kclr", "kctab", "kdch1", "kdl1",
    "kcud1", "krmir", "kel", "ked", "kf0", "kf1", "kf10", "kf2", "kf3", "kf4", "kf5", "kf6", "kf7",
    "kf8", "kf9", "khome", "kich1", "kil1", "kcub1", "kll", "knp", "kpp", "kcuf1", "kind", "kri",
    "khts", "kcuu1", "rmkx", "smkx", "lf0", "lf1", "lf10", "lf2", "lf3", "lf4", "lf5", "lf6", "lf7",
    "lf8", "lf9", "rmm", "smm", "nel", "pad", "dch", "dl", "cud", "ich", "indn", "il", "cub", "cuf",
    "rin", "cuu", "pfkey", "pfloc", "pfx", "mc0", "mc4", "mc5", "rep", "rs1", "rs2", "rs3", "rf",
    "rc", "vpa", "sc", "ind", "ri", "sgr", "hts", "wind", "ht", "tsl", "uc", "hu", "iprog", "ka1",
    "ka3", "kb2", "kc1", "kc3", "mc5p", "rmp", "acsc", "pln", "kcbt", "smxon", "rmxon", "smam",
    "rmam", "xonc", "xoffc", "enacs", "smln", "rmln", "kbeg", "kcan", "kclo", "kcmd", "kcpy",
    "kcrt", "kend", "kent", "kext", "kfnd", "khlp", "kmrk", "kmsg", "kmov", "knxt", "kopn", "kopt",
    "kprv", "kprt", "krdo", "kref", "krfr", "krpl", "krst", "kres", "ksav", "kspd", "kund", "kBEG",
    "kCAN", "kCMD", "kCPY", "kCRT", "kDC", "kDL", "kslt", "kEND", "kEOL", "kEXT", "kFND", "kHLP",
    "kHOM", "kIC", "kLFT", "kMSG", "kMOV", "kNXT", "kOPT", "kPRV", "kPRT", "kRDO", "kRPL", "kRIT",
    "kRES", "kSAV", "kSPD", "kUND", "rfi", "kf11", "kf12", "kf13", "kf14", "kf15", "kf16", "kf17",
    "kf18", "kf19", "kf20", "kf21", "kf22", "kf23", "kf24", "kf25", "kf26", "kf27", "kf28", "kf29",
    "kf30", "kf31", "kf32", "kf33", "kf34", "kf35", "kf36", "kf37", "kf38", "kf39", "kf40", "kf41",
    "kf42", "kf43", "kf44", "kf45", "kf46", "kf47", "kf48", "kf49", "kf50", "kf51", "kf52", "kf53",
    "kf54", "kf55", "kf56", "kf57", "kf58", "kf59", "kf60", "kf61", "kf62", "kf63", "el1", "mgc",
    "smgl", "smgr", "fln", "sclk", "dclk", "rmclk", "cwin", "wingo", "hup", "dial", "qdial", "tone",
    "pulse", "hook", "pause", "wait", "u0", "u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9",
    "op", "oc", "initc", "initp", "scp", "setf", "setb", "cpi", "lpi", "chr", "cvr", "defc",
    "swidm", "sdrfq", "sitm", "slm", "smicm", "snlq", "snrmq", "sshm", "ssubm", "ssupm", "sum",
    "rwidm", "ritm", "rlm", "rmicm", "rshm", "rsubm", "rsupm", "rum", "mhpa", "mcud1", "mcub1",
    "mcuf1", "mvpa", "mcuu1", "porder", "mcud", "mcub", "mcuf", "mcuu", "scs", "smgb", "smgbp",
    "smglp", "smgrp", "smgt", "smgtp", "sbim", "scsd", "rbim", "rcsd", "subcs", "supcs", "docr",
    "zerom", "csnm", "kmous", "minfo", "reqmp", "getm", "setaf", "setab", "pfxl", "devt", "csin",
    "s0ds", "s1ds", "s2ds", "s3ds", "smglr", "smgtb", "birep", "binel", "bicr", "colornm", "defbi",
    "endbi", "setcolor", "slines", "dispc", "smpch", "rmpch", "smsc", "rmsc", "pctrm", "scesc",
    "scesa", "ehhlm", "elhlm", "elohlm", "erhlm", "ethlm", "evhlm", "sgr1", "slength",
    // The termcap-era capabilities that ncurses keeps after the standard ones.
    "OTi2", "OTrs", "OTnl", "OTbc", "OTko", "OTma", "OTG2", "OTG3", "OTG1", "OTG4", "OTGR", "OTGL",
    "OTGU", "OTGD", "OTGH", "OTGV", "OTGC", "meml", "memu", "box1",
};

enum class Kind { boolean, number, string };

struct StandardName {
  std::string_view name;
  Kind kind;
  std::size_t index;
};

// All standard names sorted, for a binary search; made while compiling.
constexpr auto standard_names = [] {
  std::array<StandardName, std::size(boolean_names) + std::size(number_names) + std::size(string_names)> all{};
  std::size_t at = 0;
  auto add = [&all, &at](const auto& names, Kind kind) {
    for (std::size_t index = 0; index < std::size(names); ++index) all[at++] = {names[index], kind, index};
  };
  add(boolean_names, Kind::boolean);
  add(number_names, Kind::number);
  add(string_names, Kind::string);
  std::sort(all.begin(), all.end(), [](const StandardName& a, const StandardName& b) { return a.name < b.name; });
  return all;
}();

std::optional<StandardName> standard_name(std::string_view name) {
  const auto found =
      std::lower_bound(standard_names.begin(), standard_names.end(), name,
                       [](const StandardName& entry, std::string_view wanted) { return entry.name < wanted; });
  if (found == standard_names.end() || found->name != name) return std::nullopt;
  return *found;
}

struct ExtendedCapability {
  std::string_view name;
  Kind kind;
  int number = -1;  // a flag is 1
  std::optional<std::string_view> text;
};

// The description loaded last. Its strings stay in the file's bytes until they are asked for.
struct Description {
  std::string file;
  std::vector<bool> booleans;
  std::vector<int> numbers;
  std::string_view string_table;
  std::vector<int> string_offsets;
  std::vector<ExtendedCapability> extended;
};
Description loaded;

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool has(std::size_t count) const { return at_ + count <= bytes_.size(); }
  int short_at(std::size_t offset) const {
    const auto low = static_cast<unsigned char>(bytes_[offset]);
    const auto high = static_cast<unsigned char>(bytes_[offset + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }
  std::optional<int> next_short() {
    if (!has(2)) return std::nullopt;
    at_ += 2;
    return short_at(at_ - 2);
  }
  std::optional<int> next_number(std::size_t size) {
    if (size == 2) return next_short();
    if (!has(4)) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t index = 0; index < 4; ++index) {
      value |= std::uint32_t{static_cast<unsigned char>(bytes_[at_ + index])} << (8 * index);
    }
    at_ += 4;
    return static_cast<std::int32_t>(value);
  }
  std::optional<std::string_view> next_bytes(std::size_t count) {
    if (!has(count)) return std::nullopt;
    at_ += count;
    return bytes_.substr(at_ - count, count);
  }
  void align() {
    if (at_ % 2 == 1) ++at_;
  }
  bool at_end() const { return at_ >= bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The NUL-ended string at `offset` of a string table; none for an absent (-1) or cancelled (-2)
// capability or an offset outside the table.
std::optional<std::string_view> table_string(std::string_view table, int offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) return std::nullopt;
  const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
  if (end == std::string_view::npos) return std::nullopt;
  return table.substr(static_cast<std::size_t>(offset), end - static_cast<std::size_t>(offset));
}

// Reads the description in `description.file`.
bool parse(Description& description) {
  Reader reader(description.file);
  const auto magic = reader.next_short();
  std::size_t number_size = 0;
  if (magic == 0432) number_size = 2;
  if (magic == 01036) number_size = 4;  // the format with 32-bit numbers
  if (number_size == 0) return false;
  const auto names_size = reader.next_short(), boolean_count = reader.next_short();
  const auto number_count = reader.next_short(), string_count = reader.next_short();
  const auto table_size = reader.next_short();
  if (!table_size || *names_size < 0 || *boolean_count < 0 || *number_count < 0 || *string_count < 0 ||
      *table_size < 0) {
    return false;
  }
  if (!reader.next_bytes(static_cast<std::size_t>(*names_size))) return false;
  const auto booleans = reader.next_bytes(static_cast<std::size_t>(*boolean_count));
  if (!booleans) return false;
  for (char flag : *booleans) description.booleans.push_back(flag == 1);
  reader.align();
  for (int index = 0; index < *number_count; ++index) {
    const auto number = reader.next_number(number_size);
    if (!number) return false;
    description.numbers.push_back(*number);
  }
  for (int index = 0; index < *string_count; ++index) {
    const auto offset = reader.next_short();
    if (!offset) return false;
    description.string_offsets.push_back(*offset);
  }
  const auto table = reader.next_bytes(static_cast<std::size_t>(*table_size));
  if (!table) return false;
  description.string_table = *table;

  // The extended capabilities, when there are any: flags, numbers and strings with their names.
  reader.align();
  if (reader.at_end()) return true;
  const auto extended_booleans = reader.next_short(), extended_numbers = reader.next_short(),
             extended_strings = reader.next_short();
  reader.next_short();  // the count of the strings in the table
  const auto extended_table_size = reader.next_short();
  if (!extended_table_size || *extended_booleans < 0 || *extended_numbers < 0 || *extended_strings < 0 ||
      *extended_table_size < 0) {
    return true;
  }
  std::vector<ExtendedCapability> extended;
  const auto flags = reader.next_bytes(static_cast<std::size_t>(*extended_booleans));
  if (!flags) return true;
  for (char flag : *flags) extended.push_back({{}, Kind::boolean, flag == 1 ? 1 : -1, std::nullopt});
  reader.align();
  for (int index = 0; index < *extended_numbers; ++index) {
    const auto number = reader.next_number(number_size);
    if (!number) return true;
    extended.push_back({{}, Kind::number, *number, std::nullopt});
  }
  std::vector<int> value_offsets;
  for (int index = 0; index < *extended_strings; ++index) {
    const auto offset = reader.next_short();
    if (!offset) return true;
    value_offsets.push_back(*offset);
  }
  std::vector<int> name_offsets;
  for (std::size_t index = 0; index < extended.size() + value_offsets.size(); ++index) {
    const auto offset = reader.next_short();
    if (!offset) return true;
    name_offsets.push_back(*offset);
  }
  const auto extended_table = reader.next_bytes(static_cast<std::size_t>(*extended_table_size));
  if (!extended_table) return true;
  // The names follow the string values in the table.
  std::size_t names_start = 0;
  for (int offset : value_offsets) {
    if (const auto value = table_string(*extended_table, offset)) {
      names_start = std::max(names_start, static_cast<std::size_t>(offset) + value->size() + 1);
    }
  }
  for (int offset : value_offsets) extended.push_back({{}, Kind::string, -1, table_string(*extended_table, offset)});
  const std::string_view names = extended_table->substr(std::min(names_start, extended_table->size()));
  for (std::size_t index = 0; index < extended.size(); ++index) {
    if (const auto name = table_string(names, name_offsets[index])) extended[index].name = *name;
  }
  description.extended = std::move(extended);
  return true;
}

bool is_directory(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::string> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // No description is longer than this; a longer file is not one.
  constexpr std::size_t longest = 65536;
  struct stat status {};
  std::string bytes;
  if (::fstat(fd, &status) == 0 && status.st_size > 0 && static_cast<std::size_t>(status.st_size) <= longest) {
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t count = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (count > 0) {
        got += static_cast<std::size_t>(count);
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
    bytes.resize(got);
  }
  ::close(fd);
  return bytes;
}

// The directories searched, in order: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS (an empty entry
// stands for the system's), then the system's own.
std::vector<std::string> search_directories() {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  std::vector<std::string> directories;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') directories.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    directories.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr && *list != '\0') {
    std::string_view rest(list);
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (entry.empty()) {
        directories.insert(directories.end(), system.begin(), system.end());
      } else {
        directories.emplace_back(entry);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  directories.insert(directories.end(), system.begin(), system.end());
  return directories;
}

std::optional<std::string_view> stored(const char* name) {
  if (const auto standard = standard_name(name); standard && standard->kind == Kind::string) {
    if (standard->index >= loaded.string_offsets.size()) return std::nullopt;
    return table_string(loaded.string_table, loaded.string_offsets[standard->index]);
  }
  for (const auto& capability : loaded.extended) {
    if (capability.kind == Kind::string && capability.name == name) return capability.text;
  }
  return std::nullopt;
}

// What tputs sends of a string: the padding marks ($<5>, $<2*/>) left out.
std::string without_padding(std::string_view text) {
  if (text.find("$<") == std::string_view::npos) return std::string(text);
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, 2, "$<") == 0) {
      const std::size_t end = text.find('>', at + 2);
      if (end != std::string_view::npos) {
        const std::string_view delay = text.substr(at + 2, end - at - 2);
        const bool is_delay = !delay.empty() && std::isdigit(static_cast<unsigned char>(delay[0])) &&
                              delay.find_first_not_of("0123456789.*/") == std::string_view::npos;
        if (is_delay) {
          at = end + 1;
          continue;
        }
      }
    }
    out.push_back(text[at++]);
  }
  return out;
}

// The parameter language of terminfo strings (%p1 %d %i %? %t %e %; and the rest), on numbers.
std::string with_parameters_filled(std::string_view format, std::array<int, 9> parameters) {
  std::string out;
  // The stack of a format is shallow; a deeper one loses its oldest entries.
  std::array<long, 16> stack{};
  std::size_t depth = 0;
  auto push = [&stack, &depth](long value) {
    if (depth == stack.size()) {
      std::move(stack.begin() + 1, stack.end(), stack.begin());
      --depth;
    }
    stack[depth++] = value;
  };
  std::array<long, 26> dynamic_variables{};
  static std::array<long, 26> static_variables{};
  auto pop = [&stack, &depth] { return depth == 0 ? 0L : stack[--depth]; };
  // The variable named at `at` (a to z for this string, A to Z kept between strings).
  auto variable_named = [&](std::size_t& at) -> long* {
    if (at >= format.size()) return nullptr;
    const char name = format[at++];
    if (name >= 'a' && name <= 'z') return &dynamic_variables[static_cast<std::size_t>(name - 'a')];
    if (name >= 'A' && name <= 'Z') return &static_variables[static_cast<std::size_t>(name - 'A')];
    return nullptr;
  };
  // Skips to the %e or %; that ends the current branch; true when it was a %e.
  auto skip_branch = [&format](std::size_t& at, bool stop_at_else) {
    int depth = 0;
    while (at + 1 < format.size()) {
      if (format[at] != '%') {
        ++at;
        continue;
      }
      const char code = format[at + 1];
      at += 2;
      if (code == '?') ++depth;
      if (code == ';') {
        if (depth == 0) return false;
        --depth;
      }
      if (code == 'e' && depth == 0 && stop_at_else) return true;
    }
    at = format.size();
    return false;
  };
  for (std::size_t at = 0; at < format.size();) {
    if (format[at] != '%' || at + 1 >= format.size()) {
      out.push_back(format[at++]);
      continue;
    }
    ++at;
    const char code = format[at++];
    switch (code) {
      case '%': out.push_back('%'); break;
      case 'c': out.push_back(static_cast<char>(pop())); break;
      case 'p':
        if (at < format.size() && format[at] >= '1' && format[at] <= '9') {
          push(parameters[static_cast<std::size_t>(format[at++] - '1')]);
        }
        break;
      case 'P':
        if (long* variable = variable_named(at)) *variable = pop();
        break;
      case 'g':
        if (long* variable = variable_named(at)) push(*variable);
        break;
      case '\'':
        if (at < format.size()) push(static_cast<unsigned char>(format[at++]));
        if (at < format.size() && format[at] == '\'') ++at;
        break;
      case '{': {
        long value = 0;
        while (at < format.size() && std::isdigit(static_cast<unsigned char>(format[at]))) {
          value = value * 10 + (format[at++] - '0');
        }
        if (at < format.size() && format[at] == '}') ++at;
        push(value);
        break;
      }
      case 'l': pop(); push(0); break;  // string parameters are not used
      case '+': case '-': case '*': case '/': case 'm': case '&': case '|': case '^':
      case '=': case '>': case '<': case 'A': case 'O': {
        const long second = pop();
        const long first = pop();
        long result = 0;
        switch (code) {
          case '+': result = first + second; break;
          case '-': result = first - second; break;
          case '*': result = first * second; break;
          case '/': result = second == 0 ? 0 : first / second; break;
          case 'm': result = second == 0 ? 0 : first % second; break;
          case '&': result = first & second; break;
          case '|': result = first | second; break;
          case '^': result = first ^ second; break;
          case '=': result = first == second; break;
          case '>': result = first > second; break;
          case '<': result = first < second; break;
          case 'A': result = first && second; break;
          case 'O': result = first || second; break;
          default: break;
        }
        push(result);
        break;
      }
      case '!': push(!pop()); break;
      case '~': push(~pop()); break;
      case 'i': ++parameters[0]; ++parameters[1]; break;
      case '?': case ';': break;
      case 't':
        if (pop() == 0) skip_branch(at, true);
        break;
      case 'e': skip_branch(at, false); break;
      case 'd': {
        char text[24];
        const auto result = std::to_chars(text, text + sizeof text, pop());
        out.append(text, result.ptr);
        break;
      }
      default: {
        // A printf conversion: [:][flags][width][.precision] then d, o, x, X or s.
        std::size_t end = at - 1;
        if (format[end] == ':') ++end;
        while (end < format.size() && std::strchr("-+# .0123456789", format[end]) != nullptr) ++end;
        if (end >= format.size() || std::strchr("doxXs", format[end]) == nullptr) break;
        std::string printf_format = "%";
        for (std::size_t index = at - 1; index < end; ++index) {
          if (format[index] != ':') printf_format.push_back(format[index]);
        }
        const char conversion = format[end] == 's' ? 'd' : format[end];
        printf_format += 'l';
        printf_format.push_back(conversion);
        char text[64];
        const int length = std::snprintf(text, sizeof text, printf_format.c_str(), pop());
        if (length > 0) out.append(text, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1));
        at = end + 1;
        break;
      }
    }
  }
  return out;
}

}  // namespace

bool load(int fd, std::string& error_message) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error_message = "TERM is not set; set it to your terminal's type (e.g. TERM=xterm-256color)";
    return false;
  }
  return load_type(type, fd, error_message);
}

bool load_type(const char* type, int /*fd*/, std::string& error_message) {
  const std::string name(type);
  bool database_found = false;
  if (!name.empty() && name.find('/') == std::string::npos && name[0] != '.') {
    // Some systems file descriptions under the first letter in hexadecimal ("78" for "x").
    constexpr std::string_view digits = "0123456789abcdef";
    const auto first = static_cast<unsigned char>(name[0]);
    const std::string hex{digits[first >> 4], digits[first & 15]};
    for (const auto& directory : search_directories()) {
      for (const std::string& path : {directory + "/" + name[0] + "/" + name, directory + "/" + hex + "/" + name}) {
        auto file = read_file(path);
        if (!file) continue;
        database_found = true;
        // Parsed in place: the description's views point into its own copy of the file.
        loaded = Description{};
        loaded.file = std::move(*file);
        if (parse(loaded)) return true;
        loaded = Description{};
      }
      database_found = database_found || is_directory(directory);
    }
  }
  if (!database_found) {
    error_message = "the terminfo database cannot be found; install it (Debian: ncurses-base)";
  } else {
    error_message = "unknown terminal type '" + name + "'; set TERM to your terminal's type";
  }
  return false;
}

std::string string_capability(const char* name) {
  const auto value = stored(name);
  return value ? without_padding(*value) : std::string();
}

std::string with_parameters(const char* name, int first, int second) {
  const auto value = stored(name);
  return value ? filled(*value, first, second) : std::string();
}

std::string filled(std::string_view capability, int first, int second) {
  return without_padding(with_parameters_filled(capability, {first, second}));
}

std::string raw_string_capability(const char* name) {
  const auto value = stored(name);
  return value ? std::string(*value) : std::string();
}

int number_capability(const char* name) {
  if (const auto standard = standard_name(name); standard && standard->kind == Kind::number) {
    const int value = standard->index < loaded.numbers.size() ? loaded.numbers[standard->index] : -1;
    return value < 0 ? -1 : value;
  }
  for (const auto& capability : loaded.extended) {
    if (capability.kind == Kind::number && capability.name == name) return std::max(capability.number, -1);
  }
  return -1;
}

bool flag_capability(const char* name) {
  if (const auto standard = standard_name(name); standard && standard->kind == Kind::boolean) {
    return standard->index < loaded.booleans.size() && loaded.booleans[standard->index];
  }
  for (const auto& capability : loaded.extended) {
    if (capability.kind == Kind::boolean && capability.name == name) return capability.number == 1;
  }
  return false;
}

}  // namespace vortanex::platform::terminfo
