// The key decoder with the key table of a real terminal (every distinct table of the terminfo
// entries installed, picked by the input's first byte):
// - any bytes give the same keys whether they come in one chunk or byte by byte (with pauses
//   shorter than the Esc timeout);
// - complete keys of the table and plain characters, sent together, give exactly those keys,
//   none lost or doubled, wherever the stream is cut, where the stream cannot be read otherwise
//   (no longer sequence of the table starts at a key's first byte);
// - a sequence that never ends, or ends only past the length no terminal sends (CSI, OSC, DCS,
//   APC, PM, SOS with a filler made of the input), followed by its end and complete keys: the
//   keys after it come out exactly, whether it comes in one chunk or in the terminal's reads.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/vt/key_decoder.hpp"
#include "platform/posix/terminfo.hpp"

namespace vortanex::fuzzing {
namespace {

using platform::KeyClock;
using platform::KeyDecoder;
using platform::KeySequence;

std::vector<std::string> terminfo_entry_names() {
  std::set<std::string> names;
  for (const char* folder : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (it->is_regular_file(error)) names.insert(it->path().filename().string());
    }
  }
  return {names.begin(), names.end()};
}

struct Table {
  std::vector<KeySequence> sequences;  // as given to the decoder
  std::vector<KeySequence> decoded;    // what the decoder keeps: escape sequences, the first of each
};

const std::vector<Table>& tables() {
  static const std::vector<Table> all = [] {
    std::vector<Table> found;
    std::set<std::vector<std::pair<std::string, int>>> seen;
    const int null_device = ::open("/dev/null", O_RDWR);
    for (const std::string& name : terminfo_entry_names()) {
      std::string error;
      if (!platform::terminfo::load_type(name.c_str(), null_device, error)) continue;
      Table table;
      table.sequences = platform::terminfo::key_sequences();  // as the terminal builds it
      std::vector<std::pair<std::string, int>> shape;
      for (const auto& s : table.sequences) shape.emplace_back(s.bytes, s.key.character * 256 + s.key.scan);
      if (!seen.insert(shape).second) continue;
      for (const auto& sequence : table.sequences) {
        if (sequence.bytes.size() < 2 || sequence.bytes[0] != '\x1b') continue;
        const bool known = std::any_of(table.decoded.begin(), table.decoded.end(),
                                       [&](const KeySequence& kept) { return kept.bytes == sequence.bytes; });
        if (!known) table.decoded.push_back(sequence);
      }
      found.push_back(std::move(table));
    }
    if (null_device >= 0) ::close(null_device);
    if (found.empty()) {  // no terminfo database: the common sequences alone
      Table table;
      table.sequences = platform::common_key_sequences();
      table.decoded = table.sequences;
      found.push_back(std::move(table));
    }
    return found;
  }();
  return all;
}

const KeyClock::time_point start{};

// Feeds the bytes in pieces of the given lengths, `pause` apart, then lets the timeout pass.
// One decoder per table and erase character, made once (making one is costly) and cleared for
// each use.
KeyDecoder& decoder_for(const Table& table, std::uint8_t erase) {
  static std::map<std::pair<const Table*, std::uint8_t>, KeyDecoder> decoders;
  auto found = decoders.find({&table, erase});
  if (found == decoders.end()) found = decoders.emplace(std::pair{&table, erase}, KeyDecoder(table.sequences, erase)).first;
  found->second.clear();
  return found->second;
}

std::vector<KeyPress> decode(const Table& table, std::uint8_t erase, const std::string& bytes,
                             const std::vector<std::size_t>& pieces, std::chrono::milliseconds pause) {
  KeyDecoder& decoder = decoder_for(table, erase);
  std::vector<KeyPress> keys;
  KeyClock::time_point now = start;
  std::size_t at = 0;
  for (std::size_t piece : pieces) {
    decoder.feed(std::string_view(bytes).substr(at, piece), now);
    at += piece;
    now += pause;
    while (auto key = decoder.take_key()) keys.push_back(*key);
  }
  decoder.feed(std::string_view(bytes).substr(std::min(at, bytes.size())), now);
  decoder.advance(now + platform::escape_timeout);
  while (auto key = decoder.take_key()) keys.push_back(*key);
  return keys;
}

std::string describe(const std::vector<KeyPress>& keys) {
  std::string text;
  for (KeyPress key : keys) text += joined("(", std::to_string(key.character), ",", std::to_string(key.scan), ")");
  return text;
}

std::string printable(const std::string& bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char>(byte);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      text += hex;
    }
  }
  return text;
}

// A stream of complete keys and the keys it must give.
struct KeyStream {
  std::string bytes;
  std::vector<KeyPress> keys;
  std::vector<std::pair<std::size_t, std::size_t>> sequences;  // where each escape sequence lies
};

KeyStream key_stream(const Table& table, FuzzInput& input) {
  KeyStream stream;
  while (!input.empty() && stream.keys.size() < 64) {
    const std::uint8_t choice = input.byte();
    if ((choice & 1) != 0 && !table.decoded.empty()) {
      const KeySequence& sequence = table.decoded[static_cast<std::size_t>(input.between(0, 65535)) % table.decoded.size()];
      stream.sequences.emplace_back(stream.bytes.size(), sequence.bytes.size());
      stream.bytes += sequence.bytes;
      stream.keys.push_back(sequence.key);
    } else {
      const auto code = static_cast<std::uint8_t>(0x20 + (choice >> 1) % 95);  // a printable character
      stream.bytes += static_cast<char>(code);
      stream.keys.push_back({code, 0});
    }
  }
  return stream;
}

// Read by the longest sequence at each point, the stream gives its keys only if no longer
// sequence of the table starts where one of its sequences does.
bool reads_one_way(const Table& table, const KeyStream& stream) {
  for (const auto& [start, length] : stream.sequences) {
    for (const auto& sequence : table.decoded) {
      if (sequence.bytes.size() > length && stream.bytes.compare(start, sequence.bytes.size(), sequence.bytes) == 0) {
        return false;
      }
    }
  }
  return true;
}

// Piece lengths from the input: 1 to 8 bytes each.
std::vector<std::size_t> pieces_of(FuzzInput& input, std::size_t total) {
  std::vector<std::size_t> pieces;
  for (std::size_t covered = 0; covered < total;) {
    const std::size_t piece = std::min<std::size_t>(1 + input.byte() % 8, total - covered);
    pieces.push_back(piece);
    covered += piece;
  }
  return pieces;
}

// An overlong sequence: its opening, a filler repeated past the longest sequence, an end.
struct Overlong {
  std::string bytes;
  bool ended = false;
};

Overlong overlong_sequence(FuzzInput& input) {
  static const char* const openings[] = {"\x1b[", "\x1b[?", "\x1b]", "\x1b]0;", "\x1bP", "\x1b_", "\x1b^", "\x1bX"};
  const std::string opening = openings[input.byte() % std::size(openings)];
  const bool control_sequence = opening[1] == '[';
  // Filler bytes that cannot end the sequence: parameters for CSI, anything but BEL and ESC else.
  std::string filler;
  for (std::size_t count = 1 + input.byte() % 8; filler.size() < count;) {
    const std::uint8_t byte = input.byte();
    if (control_sequence) {
      filler += static_cast<char>(0x20 + byte % 0x20);
    } else if (byte != 0x07 && byte != 0x1b) {
      filler += static_cast<char>(byte);
    }
  }
  Overlong sequence{opening};
  const std::size_t length = platform::longest_escape_sequence - 64 + static_cast<std::size_t>(input.between(0, 12000));
  while (sequence.bytes.size() < length) sequence.bytes += filler;
  static const char* const string_ends[] = {"\x07", "\x1b\\"};
  switch (input.byte() % 3) {
    case 0: break;  // no end: the timeout ends it
    case 1: sequence.bytes += control_sequence ? "~" : string_ends[input.byte() % 2]; sequence.ended = true; break;
    default: sequence.bytes += control_sequence ? "A" : "\x1b\\"; sequence.ended = true; break;
  }
  return sequence;
}

// Pieces as the terminal reads them: up to 4 KiB each.
std::vector<std::size_t> reads_of(FuzzInput& input, std::size_t total) {
  std::vector<std::size_t> pieces;
  for (std::size_t covered = 0; covered < total;) {
    const std::size_t piece = std::min<std::size_t>(1 + static_cast<std::size_t>(input.between(0, 4095)), total - covered);
    pieces.push_back(piece);
    covered += piece;
  }
  return pieces;
}

}  // namespace
}  // namespace vortanex::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortanex::fuzzing;
  using std::chrono::milliseconds;
  FuzzInput input(data, size);
  const Table& table = tables()[input.between(0, 65535) % tables().size()];
  const std::uint8_t erase = input.coin() ? 127 : 8;
  const milliseconds pause = vortanex::platform::escape_timeout - milliseconds(1 + input.byte() % 50);

  // Any bytes: one chunk, byte by byte, and in pieces.
  const std::size_t raw_length = std::min<std::size_t>(input.byte(), input.remaining());
  FuzzInput raw_input(data + (size - input.remaining()), raw_length);
  const std::string raw = raw_input.rest();
  for (std::size_t i = 0; i < raw_length; ++i) input.byte();
  const std::vector<vortanex::KeyPress> whole = decode(table, erase, raw, {raw.size()}, pause);
  const std::vector<vortanex::KeyPress> bytewise = decode(table, erase, raw, std::vector<std::size_t>(raw.size(), 1), pause);
  if (whole != bytewise) {
    fail(joined("\"", printable(raw), "\": in one chunk ", describe(whole), ", byte by byte ", describe(bytewise)));
  }

  // An overlong sequence, then printable characters: only the characters are keys (after a
  // sequence left without an end the timeout passes first).
  if (input.coin()) {
    const Overlong sequence = overlong_sequence(input);
    // A table whose key is the opening (ESC P is F1 on some terminals) reads it otherwise.
    for (const auto& key : table.decoded) {
      if (sequence.bytes.starts_with(key.bytes)) return 0;
    }
    std::string after;
    for (std::size_t count = input.byte() % 16; after.size() < count;) after += static_cast<char>(0x20 + input.byte() % 95);
    std::vector<vortanex::KeyPress> expected;
    for (char c : after) expected.push_back({static_cast<std::uint8_t>(c), 0});
    const std::string bytes = sequence.bytes + after;
    const std::vector<std::size_t> reads = reads_of(input, sequence.bytes.size());
    for (const auto& arrival : {std::vector<std::size_t>{sequence.bytes.size()}, reads}) {
      std::vector<vortanex::KeyPress> keys = decode(table, erase, sequence.bytes, arrival, pause);
      if (!keys.empty()) fail(joined("an overlong sequence gave keys ", describe(keys)));
      // What follows it comes after a timeout when the sequence had no end.
      KeyDecoder& decoder = decoder_for(table, erase);
      const milliseconds gap = sequence.ended ? milliseconds(1) : vortanex::platform::escape_timeout;
      KeyClock::time_point now = start;
      std::size_t at = 0;
      for (std::size_t piece : arrival) {
        decoder.feed(std::string_view(bytes).substr(at, piece), now);
        at += piece;
        now += milliseconds(1);
      }
      decoder.feed(after, now + gap);
      decoder.advance(now + gap + vortanex::platform::escape_timeout);
      while (auto key = decoder.take_key()) keys.push_back(*key);
      if (keys != expected) {
        fail(joined("\"", printable(bytes.substr(0, 16)), "...", printable(bytes.substr(bytes.size() - after.size() - 4)),
                    "\" (", std::to_string(bytes.size()), " bytes, ", std::to_string(arrival.size()), " pieces) gave ",
                    describe(keys), ", the keys after it are ", describe(expected)));
      }
    }
    return 0;
  }

  // Complete keys sent together, cut anywhere.
  const KeyStream stream = key_stream(table, input);
  if (!reads_one_way(table, stream)) return 0;
  FuzzInput cuts(data, size);
  const std::vector<std::size_t> pieces = pieces_of(cuts, stream.bytes.size());
  for (const auto& arrival : {std::vector<std::size_t>{stream.bytes.size()}, pieces}) {
    const std::vector<vortanex::KeyPress> keys = decode(table, erase, stream.bytes, arrival, pause);
    if (keys != stream.keys) {
      fail(joined("\"", printable(stream.bytes), "\" (", std::to_string(arrival.size()), " pieces) gave ", describe(keys),
                  ", its keys are ", describe(stream.keys)));
    }
  }
  return 0;
}
