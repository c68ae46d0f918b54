/*
 * Checks how bytes from a terminal become PC key pairs. Bytes enter a KeyDecoder through feed()
 * with a time, advance() settles input that has waited too long, and take_key() hands out finished
 * keys in order. Time is passed in as a value, so the tests step through the escape timeout
 * without sleeping. A large table covers single keys; the tests after it cover terminal replies,
 * timing, split input, the cost of endless sequences and the terminfo names.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/vt/key_decoder.hpp"

namespace vortanex::platform {
namespace {

using namespace std::chrono_literals;

// An arbitrary origin: the tests use only the distances from it.
const KeyClock::time_point start{};

// The expected pairs hold either a scan code or a character code, with the other half zero.
KeyPress scan(int code) { return KeyPress{0, static_cast<std::uint8_t>(code)}; }
KeyPress character(int code) { return KeyPress{static_cast<std::uint8_t>(code), 0}; }

// The terminal's own sequences go in front of the common ones, and that order decides which key
// wins when both lists hold the same bytes. `erase` is the byte that must read as Backspace, 127
// unless a test says otherwise.
KeyDecoder decoder_with(std::vector<KeySequence> terminal_own = {}, std::uint8_t erase = 127) {
  for (auto& sequence : common_key_sequences()) terminal_own.push_back(sequence);
  return KeyDecoder(std::move(terminal_own), erase);
}

// Feeds the bytes at once, lets the escape timeout pass, and collects the keys.
std::vector<KeyPress> keys_of(KeyDecoder& decoder, std::string_view bytes) {
  decoder.feed(bytes, start);
  // Reaching the timeout exactly is enough to settle a pending prefix. This is how a bare ESC O,
  // which could still open a longer sequence, comes out as Alt-O.
  decoder.advance(start + escape_timeout);
  std::vector<KeyPress> keys;
  while (auto key = decoder.take_key()) keys.push_back(*key);
  return keys;
}

// Starts from a fresh decoder, so nothing left pending by one input can affect the next.
std::vector<KeyPress> keys_of(std::string_view bytes) {
  KeyDecoder decoder = decoder_with();
  return keys_of(decoder, bytes);
}

// `bytes` is a std::string because the Ctrl-Space case holds a NUL byte, at which a C string would
// end.
struct DecodingCase {
  std::string name;
  std::string bytes;
  KeyPress key;
};

class SingleKey : public ::testing::TestWithParam<DecodingCase> {};

TEST_P(SingleKey, DecodesToThePcPair) {
  // Comparing the whole list also catches surplus keys, such as the tail of a sequence typed as
  // characters.
  const auto& c = GetParam();
  EXPECT_EQ(keys_of(c.bytes), std::vector<KeyPress>{c.key}) << c.name;
}

// In the xterm forms the modifier number is 1 plus Shift 1, Alt 2 and Ctrl 4. So 5 is Ctrl, and 7
// is Alt with Ctrl, which is expected to read as plain Alt: ESC [1;7A gives 152 just as ESC [1;3A
// does. Literals such as "\x1b" "1" are split because the hex escape would otherwise take the
// digit as part of its number.
INSTANTIATE_TEST_SUITE_P(
    XtermAndLinuxConsole, SingleKey,
    ::testing::Values(
        DecodingCase{"Up", "\x1b[A", scan(72)},
        DecodingCase{"Up in application mode", "\x1bOA", scan(72)},
        DecodingCase{"Down", "\x1b[B", scan(80)},
        DecodingCase{"Right", "\x1b[C", scan(77)},
        DecodingCase{"Left", "\x1b[D", scan(75)},
        DecodingCase{"Home", "\x1b[H", scan(71)},
        DecodingCase{"End in application mode", "\x1bOF", scan(79)},
        DecodingCase{"Home, Linux console", "\x1b[1~", scan(71)},
        DecodingCase{"End, Linux console", "\x1b[4~", scan(79)},
        DecodingCase{"Ins", "\x1b[2~", scan(82)},
        DecodingCase{"Del", "\x1b[3~", scan(83)},
        DecodingCase{"PgUp", "\x1b[5~", scan(73)},
        DecodingCase{"PgDn", "\x1b[6~", scan(81)},
        DecodingCase{"Ctrl-Left", "\x1b[1;5D", scan(115)},
        DecodingCase{"Ctrl-Right", "\x1b[1;5C", scan(116)},
        DecodingCase{"Ctrl-Up", "\x1b[1;5A", scan(141)},
        DecodingCase{"Ctrl-Down", "\x1b[1;5B", scan(145)},
        DecodingCase{"Ctrl-Home", "\x1b[1;5H", scan(119)},
        DecodingCase{"Ctrl-End", "\x1b[1;5F", scan(117)},
        DecodingCase{"Ctrl-Ins", "\x1b[2;5~", scan(146)},
        DecodingCase{"Ctrl-Del", "\x1b[3;5~", scan(147)},
        DecodingCase{"Ctrl-PgUp", "\x1b[5;5~", scan(132)},
        DecodingCase{"Ctrl-PgDn", "\x1b[6;5~", scan(118)},
        DecodingCase{"Ctrl-Shift-Left is Ctrl-Left", "\x1b[1;6D", scan(115)},
        DecodingCase{"Shift-Left is Left", "\x1b[1;2D", scan(75)},
        DecodingCase{"Alt-Up", "\x1b[1;3A", scan(152)},
        DecodingCase{"Alt-Ctrl-Up is Alt-Up", "\x1b[1;7A", scan(152)},
        DecodingCase{"Alt-Del", "\x1b[3;3~", scan(163)},
        DecodingCase{"Alt-PgDn", "\x1b[6;3~", scan(161)},
        DecodingCase{"Ctrl-Left, rxvt", "\x1bOd", scan(115)},
        DecodingCase{"F1", "\x1bOP", scan(59)},
        DecodingCase{"F4", "\x1bOS", scan(62)},
        DecodingCase{"F5", "\x1b[15~", scan(63)},
        DecodingCase{"F10", "\x1b[21~", scan(68)},
        DecodingCase{"F11", "\x1b[23~", scan(133)},
        DecodingCase{"F12", "\x1b[24~", scan(134)},
        DecodingCase{"F1, Linux console", "\x1b[[A", scan(59)},
        DecodingCase{"F5, Linux console", "\x1b[[E", scan(63)},
        DecodingCase{"Shift-F3, Linux console", "\x1b[25~", scan(86)},
        DecodingCase{"Shift-F1", "\x1b[1;2P", scan(84)},
        DecodingCase{"Shift-F10", "\x1b[21;2~", scan(93)},
        DecodingCase{"Shift-F12", "\x1b[24;2~", scan(136)},
        DecodingCase{"Ctrl-F1", "\x1b[1;5P", scan(94)},
        DecodingCase{"Ctrl-F5", "\x1b[15;5~", scan(98)},
        DecodingCase{"Ctrl-F11", "\x1b[23;5~", scan(137)},
        DecodingCase{"Alt-F2", "\x1b[1;3Q", scan(105)},
        DecodingCase{"Alt-F10", "\x1b[21;3~", scan(113)},
        DecodingCase{"Alt-F12", "\x1b[24;3~", scan(140)},
        DecodingCase{"Shift-Tab", "\x1b[Z", scan(15)},
        DecodingCase{"Alt-Q", "\x1bq", scan(16)},
        DecodingCase{"Alt-Shift-Q", "\x1bQ", scan(16)},
        DecodingCase{"Alt-M", "\x1bm", scan(50)},
        DecodingCase{"Alt-O after the timeout", "\x1bO", scan(24)},
        DecodingCase{"Alt-1", "\x1b" "1", scan(120)},
        DecodingCase{"Alt-0", "\x1b" "0", scan(129)},
        DecodingCase{"Alt-=", "\x1b=", scan(131)},
        DecodingCase{"Alt-Backspace", "\x1b\x7f", scan(14)},
        DecodingCase{"Alt-Backspace as Ctrl-H", "\x1b\x08", scan(14)},
        DecodingCase{"Alt-Enter", "\x1b\r", scan(28)},
        DecodingCase{"Alt-Tab", "\x1b\t", scan(165)},
        DecodingCase{"Alt-Esc", "\x1b\x1b", scan(1)},
        DecodingCase{"Alt-Up, rxvt", "\x1b\x1b[A", scan(152)},
        DecodingCase{"Alt-F5, rxvt", "\x1b\x1b[15~", scan(108)},
        DecodingCase{"Alt-comma", "\x1b,", scan(51)},
        DecodingCase{"Alt-left-bracket after the timeout", "\x1b[", scan(26)},
        DecodingCase{"Alt-right-bracket after the timeout", "\x1b]", scan(27)},
        DecodingCase{"Alt-Shift-P after the timeout", "\x1bP", scan(25)},
        DecodingCase{"Alt-Shift-1 is Alt-1", "\x1b!", scan(120)},
        DecodingCase{"Alt-backquote", "\x1b`", scan(41)},
        DecodingCase{"Alt-Space is the space", "\x1b ", character(' ')},
        DecodingCase{"Alt-Ctrl-A is Alt-A", "\x1b\x01", scan(30)},
        DecodingCase{"Alt-Enter, xterm modifyOtherKeys", "\x1b[27;3;13~", scan(28)},
        DecodingCase{"Alt-Backspace, CSI u", "\x1b[127;3u", scan(14)},
        DecodingCase{"Alt-Shift-A, CSI u", "\x1b[65;4u", scan(30)},
        DecodingCase{"Ctrl-Enter, xterm modifyOtherKeys", "\x1b[27;5;13~", character(10)},
        DecodingCase{"Ctrl-A, CSI u", "\x1b[97;5u", character(1)},
        DecodingCase{"Shift-Tab, CSI u", "\x1b[9;2u", scan(15)},
        DecodingCase{"a, CSI u", "\x1b[97u", character('a')},
        DecodingCase{"a-umlaut, CSI u", "\x1b[228u", character(132)},
        DecodingCase{"Esc", "\x1b", character(27)},
        DecodingCase{"Enter", "\r", character(13)},
        DecodingCase{"Ctrl-J", "\n", character(10)},
        DecodingCase{"Tab", "\t", character(9)},
        DecodingCase{"Backspace (the erase character)", "\x7f", character(8)},
        DecodingCase{"Ctrl-H", "\x08", character(8)},
        DecodingCase{"Ctrl-C", "\x03", character(3)},
        DecodingCase{"Ctrl-Space", std::string(1, '\0'), scan(3)},
        DecodingCase{"a", "a", character('a')},
        DecodingCase{"a-umlaut", "\xc3\xa4", character(132)},
        DecodingCase{"double down and right", "\xe2\x95\x94", character(201)},
        DecodingCase{"smiling face is code 1", "\xe2\x98\xba", character(1)}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs them
      // unique. Two case names that differ only in punctuation would therefore collide.
      std::string name;
      for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Dropping must cover the whole unit: neither the ESC nor the letter after it may turn up as a key
// of its own. The last check shows where an unknown sequence ends, as its final byte X is dropped
// and the z after it is typed.
TEST(KeyDecoder, DropsWhatThePcKeyboardCannotType) {
  EXPECT_TRUE(keys_of("\xe2\x82\xac").empty());        // the euro sign: no such glyph
  EXPECT_TRUE(keys_of("\x1b[200~").empty());            // an unknown control sequence
  EXPECT_TRUE(keys_of("\x1b\xc3\xa4").empty());         // Alt with a key that has no PC pair
  EXPECT_TRUE(keys_of("\xff\xc3").empty());             // broken UTF-8
  EXPECT_EQ(keys_of("\x1b[99;9Xz"), std::vector<KeyPress>{character('z')});  // and goes on after
}

// What the terminal sends on its own is dropped whole, and the key after it still counts.
TEST(KeyDecoder, TerminalRepliesAndMouseReportsAreNeverTyped) {
  // An X10 mouse report carries three characters after ESC [M, not three bytes: in the UTF-8 row
  // the middle one takes two bytes. Counting bytes there would let the final "!" through as a key.
  const std::pair<const char*, std::string> replies[] = {
      {"title (OSC, BEL)", "\x1b]0;title\a"},
      {"colour (OSC, ST)", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
      {"settings (DCS)", "\x1bP1$r0m\x1b\\"},
      {"graphics (APC)", "\x1b_Gi=1;OK\x1b\\"},
      {"mouse, X10", "\x1b[M !!"},
      {"mouse, X10 with UTF-8 codes", "\x1b[M \xc4\x80!"},
      {"mouse, SGR press", "\x1b[<0;12;5M"},
      {"mouse, SGR release", "\x1b[<0;12;5m"},
      {"mouse, urxvt", "\x1b[32;12;5M"},
      {"cursor position nobody asked for", "\x1b[24;80R"},
      {"focus", "\x1b[I"},
  };
  for (const auto& [name, bytes] : replies) {
    // The z is a marker: a leaked byte would appear in front of it, and a reply that reads too far
    // would swallow it.
    EXPECT_EQ(keys_of(bytes + "z"), std::vector<KeyPress>{character('z')}) << name;
    // Byte by byte, as a slow line brings it.
    KeyDecoder decoder = decoder_with();
    // At one byte per millisecond even the longest reply, 25 bytes, is through well before 50 ms,
    // so the escape timeout plays no part here.
    for (std::size_t index = 0; index < bytes.size(); ++index) {
      decoder.feed(bytes.substr(index, 1), start + std::chrono::milliseconds(index));
    }
    decoder.feed("z", start + std::chrono::milliseconds(bytes.size()));
    decoder.advance(start + 1s);
    EXPECT_EQ(decoder.take_key(), character('z')) << name;
    EXPECT_FALSE(decoder.has_key()) << name;
  }
  // A string that never ends within the timeout is dropped; an ESC inside it begins anew.
  EXPECT_TRUE(keys_of("\x1b]0;cut short").empty());
  EXPECT_EQ(keys_of("\x1b]0;title\x1b[A"), std::vector<KeyPress>{scan(72)});
}

TEST(KeyDecoder, AltPrefixWithinTheTimeoutGivesTheAltPair) {
  KeyDecoder decoder = decoder_with();
  decoder.feed("\x1b", start);
  decoder.feed("\x7f", start + 30ms);
  EXPECT_EQ(decoder.take_key(), scan(14));  // Alt-Backspace, not Esc and Backspace
  // The gap that follows is exactly 50 ms, against 30 ms above, so the limit itself already counts
  // as too late.
  decoder.feed("\x1b", start + 100ms);
  decoder.feed("\r", start + 150ms);  // too late: Esc, then Enter
  EXPECT_EQ(decoder.take_key(), character(27));
  EXPECT_EQ(decoder.take_key(), character(13));
}

TEST(KeyDecoder, AnAwaitedCursorReportIsKeptAndNotTyped) {
  KeyDecoder decoder = decoder_with();
  // The reply is ambiguous: ESC [1;5R is row 1, column 5, but also F3 with modifier 5, Ctrl. Only
  // this announcement makes the decoder read it as a report, and the first report uses it up.
  decoder.expect_cursor_report();
  decoder.feed("x\x1b[1;5Ry", start);  // also reads as Ctrl-F3
  EXPECT_EQ(decoder.take_cursor_report(), (CursorReport{1, 5}));
  EXPECT_EQ(decoder.take_key(), character('x'));
  EXPECT_EQ(decoder.take_key(), character('y'));
  EXPECT_FALSE(decoder.has_key());
  // Only the one that was asked for: the next is the key it reads as.
  decoder.feed("\x1b[1;5R", start);
  EXPECT_FALSE(decoder.take_cursor_report().has_value());
  EXPECT_EQ(decoder.take_key(), scan(96));
}

TEST(KeyDecoder, KeepsTheOrderOfKeysTypedTogether) {
  // The sequence stands between plain characters and the lone ESC comes last, so the ESC can join
  // the list only once the timeout has passed.
  EXPECT_EQ(keys_of("ab\x1b[Ac\r\x1b"),
            (std::vector<KeyPress>{character('a'), character('b'), scan(72), character('c'),
                                   character(13), character(27)}));
}

TEST(KeyDecoder, LoneEscapeBecomesTheEscKeyAfterFiftyMilliseconds) {
  KeyDecoder decoder = decoder_with();
  decoder.feed("\x1b", start);
  // settle_time() is the moment at which pending bytes get decided. It is empty again once the Esc
  // key has come out and nothing is pending.
  ASSERT_EQ(decoder.settle_time(), start + 50ms);
  decoder.advance(start + 49ms);
  EXPECT_FALSE(decoder.has_key());
  decoder.advance(start + 50ms);
  EXPECT_EQ(decoder.take_key(), character(27));
  EXPECT_FALSE(decoder.settle_time().has_value());
}

TEST(KeyDecoder, EscapeFollowedInTimeStartsASequence) {
  KeyDecoder decoder = decoder_with();
  decoder.feed("\x1b", start);
  // ESC [ alone would become Alt-left-bracket after the timeout, so at this point the decoder must
  // still hold it back for the A.
  decoder.feed("[", start + 20ms);
  decoder.feed("A", start + 40ms);
  EXPECT_EQ(decoder.take_key(), scan(72));
  decoder.feed("\x1b", start + 100ms);
  decoder.feed("x", start + 130ms);
  EXPECT_EQ(decoder.take_key(), scan(45));  // Alt-X
}

TEST(KeyDecoder, EscapeFollowedTooLateIsEscThenTheKey) {
  KeyDecoder decoder = decoder_with();
  decoder.feed("\x1b", start);
  // feed() has to settle overdue input before it reads the new byte. Otherwise ESC and x would
  // join into Alt-X, scan code 45.
  decoder.feed("x", start + 50ms);  // nobody asked in between: the timeout still counts
  EXPECT_EQ(decoder.take_key(), character(27));
  EXPECT_EQ(decoder.take_key(), character('x'));
}

TEST(KeyDecoder, CharacterSplitAcrossReadsIsJoined) {
  KeyDecoder decoder = decoder_with();
  // c3 opens a two-byte character, so no key may come out yet. With a4 it makes U+00E4, whose PC
  // code is 132.
  decoder.feed("\xc3", start);
  EXPECT_FALSE(decoder.has_key());
  decoder.feed("\xa4", start + 1ms);
  EXPECT_EQ(decoder.take_key(), character(132));
}

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
  // The Linux console's terminfo says Shift-Tab is ESC Tab; elsewhere that is Alt-Tab.
  KeyDecoder linux_console = decoder_with({{"\x1b\t", scan(15)}});
  EXPECT_EQ(keys_of(linux_console, "\x1b\t"), std::vector<KeyPress>{scan(15)});
  EXPECT_EQ(keys_of("\x1b\t"), std::vector<KeyPress>{scan(165)});
  // An entry of the terminal's own may assign any key: here ESC [11~ becomes Left, scan code 75.
  KeyDecoder odd_terminal = decoder_with({{"\x1b[11~", scan(75)}});
  EXPECT_EQ(keys_of(odd_terminal, "\x1b[11~"), std::vector<KeyPress>{scan(75)});
}

TEST(KeyDecoder, BackspaceIsTheTerminalsEraseCharacter) {
  // With 8 as the erase character, byte 127 loses its special meaning and comes through as code
  // 127 instead of Backspace.
  KeyDecoder erase_is_ctrl_h = decoder_with({}, 8);
  EXPECT_EQ(keys_of(erase_is_ctrl_h, "\x08\x7f"), (std::vector<KeyPress>{character(8), character(127)}));
}

TEST(KeyDecoder, ClearDropsPendingInputAndKeys) {
  KeyDecoder decoder = decoder_with();
  // Leaves two finished keys and one unfinished sequence, so clear() has both to drop. Advancing
  // by a second afterwards shows that no Alt-left-bracket emerges late.
  decoder.feed("ab\x1b[", start);
  decoder.clear();
  decoder.advance(start + 1s);
  EXPECT_FALSE(decoder.has_key());
}

// What a flood costs the decoder, fed as the terminal reads it (4 KiB at a time) and its keys
// taken as they come: processor time, and how far the peak resident size rose.
struct FloodCost {
  // Processor time of the calling thread alone, so waiting and other processes do not count.
  double cpu_seconds = 0;
  long peak_rise_kib = 0;
};

// `field` must include the colon and is matched only at the start of a line. From "VmRSS:    5120
// kB" std::stol skips the blanks, reads 5120 and stops at the unit. Returns -1 if no line matches.
long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// `total` includes the opening, but only whole chunks are sent. With 8 MiB and a two-byte opening
// that makes 2048 chunks, two bytes over the total.
FloodCost cost_of_flood(const std::string& opening, char filler, std::size_t total) {
  KeyDecoder decoder = decoder_with();
  std::string chunk(4096, filler);
  // The temporary stream closes at the end of the statement, so the reset takes effect before the
  // resident size is read. Without it VmHWM could still show the peak of an earlier flood.
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long resident_before = status_kib("VmRSS:");
  const double cpu_before = thread_cpu_seconds();
  KeyClock::time_point now = start;
  decoder.feed(opening, now);
  for (std::size_t sent = opening.size(); sent < total; sent += chunk.size()) {
    // The chunks are 1 ms apart, far below the 50 ms timeout, though the whole flood spans about
    // two seconds of decoder time.
    now += 1ms;  // a terminal that sends without a pause
    decoder.feed(chunk, now);
    // Emptying the queue after every chunk keeps millions of finished keys from piling up and
    // being counted as the decoder's memory.
    while (decoder.take_key()) {
    }
  }
  // Braces evaluate from left to right, so the processor time is taken before the status file is
  // read and parsed.
  return {thread_cpu_seconds() - cpu_before, status_kib("VmHWM:") - resident_before};
}

// A sequence no terminal sends (unterminated, endless) costs no more than as many plain
// characters, and what it leaves pending stays small; after it the keys are read again.
TEST(KeyDecoder, AnEndlessSequenceCostsTimeLinearInItsLengthAndLittleMemory) {
  constexpr std::size_t flood = 8u << 20;
  // Plain digits are the yardstick, measured on the same machine in the same run, so the limit
  // below scales with its speed.
  const FloodCost digits = cost_of_flood("", '1', flood);
  const std::pair<const char*, std::string> unterminated[] = {
      {"CSI", "\x1b["}, {"OSC", "\x1b]0;"}, {"DCS", "\x1bP"}, {"APC", "\x1b_"}};
  std::cout << "8 MiB of digits: " << digits.cpu_seconds << " s, peak rise " << digits.peak_rise_kib << " KiB\n";
  for (const auto& [name, opening] : unterminated) {
    const FloodCost cost = cost_of_flood(opening, '1', flood);
    std::cout << "8 MiB of unterminated " << name << ": " << cost.cpu_seconds << " s, peak rise "
              << cost.peak_rise_kib << " KiB\n";
    // If the digits took 0.1 s, a sequence may take 0.25 s. The fixed 0.05 s keeps noise from
    // deciding when both times are tiny.
    EXPECT_LE(cost.cpu_seconds, 2 * digits.cpu_seconds + 0.05) << name;
    // 1024 KiB is an eighth of the flood, so a decoder that stored the whole sequence would fail.
    EXPECT_LT(cost.peak_rise_kib, 1024) << name;
  }
}

TEST(KeyDecoder, AnOverlongSequenceIsDroppedWholeWithItsEnd) {
  // While it discards, the decoder must still know which kind of sequence it is in: A ends the CSI
  // form, whereas the OSC form runs on to BEL or ESC \. The z after each end shows that discarding
  // stops at the right byte.
  const std::string parameters(20000, '1');
  EXPECT_EQ(keys_of("\x1b[" + parameters + "Az"), std::vector<KeyPress>{character('z')});
  EXPECT_EQ(keys_of("\x1b]0;" + parameters + "\x1b\\z"), std::vector<KeyPress>{character('z')});
  EXPECT_EQ(keys_of("\x1b]0;" + parameters + "\az"), std::vector<KeyPress>{character('z')});
  // An ESC inside a string begins anew, also past the length.
  EXPECT_EQ(keys_of("\x1bP" + parameters + "\x1b[A"), std::vector<KeyPress>{scan(72)});
  // The same in the pieces a terminal reads, the string terminator split between two of them.
  KeyDecoder decoder = decoder_with();
  decoder.feed("\x1b]0;", start);
  // Five pieces of 4096 bytes make 20480, about the length of `parameters`.
  for (int piece = 0; piece < 5; ++piece) decoder.feed(std::string(4096, 'x'), start + 1ms);
  // At the end of a piece this ESC may be half a terminator or the start of a new sequence, so the
  // decision has to wait for the next byte. Deciding early would let the backslash out as a key.
  decoder.feed("\x1b", start + 2ms);
  decoder.feed("\\z", start + 3ms);
  EXPECT_EQ(decoder.take_key(), character('z'));
  EXPECT_FALSE(decoder.has_key());
  // A sequence cut short by the timeout ends there: what comes later is typed.
  decoder.feed("\x1b[" + parameters, start + 4ms);
  // The digits would still fit the parameters of the open sequence; only the elapsed time makes
  // them typed keys.
  decoder.feed("12", start + 1s);
  EXPECT_EQ(decoder.take_key(), character('1'));
  EXPECT_EQ(decoder.take_key(), character('2'));
}

TEST(TerminfoKeyCapabilities, CoverTheModifierForms) {
  const auto names = terminfo_key_capability_names();
  auto key_of = [&names](const std::string& name) {
    for (const auto& capability : names) {
      if (capability.name == name) return capability.key;
    }
    // A pair that none of the checks below expects, so a missing capability name fails its check.
    return KeyPress{255, 255};
  };
  // The digit at the end of a name is the same modifier number as in the xterm sequences: kLFT5 is
  // Ctrl-Left, and kUP3 is Alt-Up.
  EXPECT_EQ(key_of("kLFT5"), scan(115));
  EXPECT_EQ(key_of("kUP3"), scan(152));
  EXPECT_EQ(key_of("kNXT5"), scan(118));
  EXPECT_EQ(key_of("kLFT"), scan(75));
  EXPECT_EQ(key_of("kf12"), scan(134));
  EXPECT_EQ(key_of("kcbt"), scan(15));
}

}  // namespace
}  // namespace vortanex::platform
