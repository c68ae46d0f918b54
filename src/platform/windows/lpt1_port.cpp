// LPT1 on Windows: the device \\.\LPT1, or what VORTANEX_LPT1 names instead (another device, or
// a printer share \\server\queue). There is no status register to read: the status is 223
// (ready) when no print queue on the device reports a problem and, for \\.\LPT1 and a share,
// the device opens; 255 otherwise. Another device counts as ready, as a redirected LPT1 does
// elsewhere: the open then refuses what is no printer (a file, a folder, this program's own
// console) with "Device unavailable". VORTANEX_LPT1_STATUS=FILE takes the status from the first
// byte of FILE instead, as elsewhere. A printer that takes no byte for VORTANEX_LPT1_TIMEOUT
// seconds ends the run with "Device timeout". Why LPT1 was not ready or failed is noted for
// standard error. The settings are held in UTF-8, as on the other systems.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/shared/lpt1_port.hpp"
#include "platform/shared/lpt1_problem.hpp"
#include "platform/windows/ctrl_events.hpp"
#include "platform/windows/lpt1_errors.hpp"

namespace vortanex::platform {

namespace {

constexpr const wchar_t* first_parallel_printer = L"\\\\.\\LPT1";
constexpr std::uint8_t not_ready_status = 255;

std::wstring wide_of(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Device names and the system's words go to standard error in UTF-8, as on the other systems.
std::string utf8_of(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

std::wstring lower_case(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// What the spooler calls the device: the port name of a local queue ("LPT1:"), or the share.
std::wstring spooler_port_name(const std::wstring& path) {
  std::wstring name = path;
  if (name.compare(0, 4, L"\\\\.\\") == 0) name = name.substr(4) + L":";
  return lower_case(name);
}

constexpr DWORD queue_problems = PRINTER_STATUS_ERROR | PRINTER_STATUS_OFFLINE | PRINTER_STATUS_PAPER_OUT |
                                 PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_PAPER_PROBLEM |
                                 PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_DOOR_OPEN |
                                 PRINTER_STATUS_NO_TONER | PRINTER_STATUS_OUTPUT_BIN_FULL |
                                 PRINTER_STATUS_PAUSED | PRINTER_STATUS_USER_INTERVENTION;

// False when a print queue on this device reports it off line, out of paper or in error. A
// device without a queue (printing straight to the port) has nobody to say so.
bool spooler_reports_ready(const std::wstring& path) {
  const std::wstring port = spooler_port_name(path);
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return true;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) return true;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD index = 0; index < count; ++index) {
    const PRINTER_INFO_2W& printer = printers[index];
    std::wstring names;
    if (printer.pPortName != nullptr) names += lower_case(printer.pPortName) + L",";
    if (printer.pServerName != nullptr && printer.pShareName != nullptr) {
      names += lower_case(std::wstring(printer.pServerName) + L"\\" + printer.pShareName) + L",";
    }
    if (names.find(port + L",") == std::wstring::npos) continue;
    if ((printer.Status & queue_problems) != 0) return false;
    if ((printer.Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0) return false;
  }
  return true;
}

}  // namespace

bool names_the_console(const std::wstring& path) {
  // A handle opened for writing alone cannot be asked whether it is a console: the name says.
  // The system finds these names in every folder, with any extension.
  std::wstring name = lower_case(path.substr(path.find_last_of(L"\\/:", path.size() >= 2 ? path.size() - 2 : 0) + 1));
  if (!name.empty() && name.back() == L':') name.pop_back();
  name = name.substr(0, name.find(L'.'));
  return name == L"con" || name == L"conout$" || name == L"conin$";
}

namespace {

// Overlapped, so that a write the printer does not take can be waited on with a time-out.
HANDLE open_for_writing(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
}

// Why an opened path is no printer, or nothing when it is one: a character device other than
// a console (the listing would be written over the screen), or a printer share.
std::optional<std::string> why_no_printer(HANDLE handle, const std::wstring& path) {
  DWORD mode = 0;
  if (names_the_console(path) || GetConsoleMode(handle, &mode)) return "that is this program's own console, not a printer";
  if (GetFileType(handle) == FILE_TYPE_CHAR || is_printer_share(path)) return std::nullopt;
  return "a file, not a printer device";
}

// Why a path cannot be opened: the system's words, or what the path is where that says more.
std::string why_not_opened(const std::wstring& path, DWORD error) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return "a folder, not a printer device";
  }
  return system_message(error);
}

// The first byte of FILE as a status byte: 255 when it is missing or empty.
std::uint8_t read_status_file(const std::string& path) {
  const HANDLE file = CreateFileW(wide_of(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return not_ready_status;
  unsigned char byte = not_ready_status;
  DWORD count = 0;
  if (!ReadFile(file, &byte, 1, &count, nullptr) || count != 1) byte = not_ready_status;
  CloseHandle(file);
  return byte;
}

}  // namespace

bool is_printer_share(const std::wstring& path) {
  if (path.size() < 5 || path.compare(0, 2, L"\\\\") != 0 || path[2] == L'.' || path[2] == L'?') return false;
  const std::size_t separator = path.find(L'\\', 2);
  return separator != std::wstring::npos && separator > 2 && separator + 1 < path.size() &&
         path.find(L'\\', separator + 1) == std::wstring::npos;
}

std::string system_message(DWORD error) {
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::wstring text = length > 0 && words != nullptr ? std::wstring(words, length) : std::wstring();
  if (words != nullptr) LocalFree(words);
  while (!text.empty() && (std::iswspace(text.back()) || text.back() == L'.')) text.pop_back();
  if (text.empty()) return "system error " + std::to_string(error);
  for (wchar_t& c : text) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  return utf8_of(text);
}

PrinterWriteResult printer_result_of_error(DWORD error) {
  switch (error) {
    case ERROR_NOT_READY:
    case ERROR_SEM_TIMEOUT:
    case ERROR_TIMEOUT:
    case ERROR_BUSY:
    case ERROR_COUNTER_TIMEOUT: return PrinterWriteResult::not_ready;
    case ERROR_OUT_OF_PAPER: return PrinterWriteResult::paper_out;
    case ERROR_WRITE_FAULT: return PrinterWriteResult::write_fault;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED: return PrinterWriteResult::no_such_unit;
    default: return PrinterWriteResult::other_failure;
  }
}

namespace {

class Lpt1Port final : public PrinterPort {
 public:
  Lpt1Port(const Lpt1Settings& settings, std::wstring device)
      : device_(std::move(device)),
        device_name_(utf8_of(device_)),
        status_file_(settings.status_file),
        timeout_(settings.timeout),
        probed_(!settings.redirection || is_printer_share(device_)) {}
  ~Lpt1Port() override { close_channel(); }
  Lpt1Port(const Lpt1Port&) = delete;
  Lpt1Port& operator=(const Lpt1Port&) = delete;

  std::uint8_t read_status() override {
    if (status_file_) return read_status_file(*status_file_);
    if (channel_ == INVALID_HANDLE_VALUE && probed_) {
      // \\.\LPT1 or a share that does not open now may be there later: not ready until then.
      const HANDLE probe = open_for_writing(device_);
      if (probe == INVALID_HANDLE_VALUE) {
        note_lpt1_problem(device_name_, why_not_opened(device_, GetLastError()));
        return not_ready_status;
      }
      const std::optional<std::string> problem = why_no_printer(probe, device_);
      CloseHandle(probe);
      if (problem) {
        note_lpt1_problem(device_name_, *problem);
        return not_ready_status;
      }
    }
    if (!spooler_reports_ready(device_)) {
      note_lpt1_problem(device_name_, "its print queue reports it off line, out of paper or in error");
      return not_ready_status;
    }
    return printer_status::ready;
  }

  bool open_channel() override {
    if (channel_ != INVALID_HANDLE_VALUE) return true;
    const HANDLE channel = open_for_writing(device_);
    if (channel == INVALID_HANDLE_VALUE) {
      note_lpt1_problem(device_name_, why_not_opened(device_, GetLastError()));
      return false;
    }
    if (const std::optional<std::string> problem = why_no_printer(channel, device_)) {
      CloseHandle(channel);
      note_lpt1_problem(device_name_, *problem);
      return false;
    }
    written_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (written_ == nullptr) {
      note_lpt1_problem(device_name_, system_message(GetLastError()));
      CloseHandle(channel);
      return false;
    }
    channel_ = channel;
    offset_ = 0;
    clear_lpt1_problem();
    close_at_exit_ = add_exit_action([this] { close_channel(); });
    return true;
  }

  PrinterWriteResult write_byte(std::uint8_t byte) override {
    if (channel_ == INVALID_HANDLE_VALUE) return PrinterWriteResult::refused;
    buffer_ = byte;
    OVERLAPPED request{};
    // A printer share is a file to the system, written where the request says; a device ignores it.
    request.Offset = static_cast<DWORD>(offset_);
    request.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    request.hEvent = written_;
    ResetEvent(written_);
    DWORD written = 0;
    if (!WriteFile(channel_, &buffer_, 1, &written, &request)) {
      const DWORD error = GetLastError();
      if (error != ERROR_IO_PENDING) return failed(error);
      if (!wait_for_write()) {
        // The printer took nothing in time: the write is called back, unless it completes first.
        CancelIoEx(channel_, &request);
        if (!GetOverlappedResult(channel_, &request, &written, TRUE)) {
          note_lpt1_problem(device_name_, "it took no byte for " + std::to_string(timeout_.count()) +
                                              " s (VORTANEX_LPT1_TIMEOUT)");
          return PrinterWriteResult::not_ready;
        }
      } else if (!GetOverlappedResult(channel_, &request, &written, TRUE)) {
        return failed(GetLastError());
      }
    } else if (!GetOverlappedResult(channel_, &request, &written, TRUE)) {
      return failed(GetLastError());
    }
    if (written == 1) {
      ++offset_;
      return PrinterWriteResult::taken;
    }
    note_lpt1_problem(device_name_, "it refused a byte without saying why");
    return PrinterWriteResult::refused;
  }

  void close_channel() override {
    if (channel_ == INVALID_HANDLE_VALUE) return;
    remove_exit_action(close_at_exit_);
    // A write still waiting on the printer is called back first: the byte's buffer is ours.
    CancelIoEx(channel_, nullptr);
    CloseHandle(channel_);
    CloseHandle(written_);
    channel_ = INVALID_HANDLE_VALUE;
    written_ = nullptr;
  }

 private:
  // Waits until the write completes (true) or the time-out runs out (false). The console's
  // close or a logoff ends the run meanwhile, as it does everywhere.
  bool wait_for_write() {
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    for (;;) {
      end_if_termination_pending();
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return WaitForSingleObject(written_, 0) == WAIT_OBJECT_0;
      const HANDLE watched[2] = {written_, termination_wakeup()};
      const DWORD count = watched[1] != nullptr ? 2 : 1;
      const DWORD woken = WaitForMultipleObjects(count, watched, FALSE,
                                                 static_cast<DWORD>(std::min<long long>(left.count(), 1'000'000)));
      if (woken == WAIT_OBJECT_0) return true;
      if (woken == WAIT_FAILED) return true;  // the result says what is wrong
    }
  }

  PrinterWriteResult failed(DWORD error) {
    PrinterWriteResult result = printer_result_of_error(error);
    // A printer that has gone (unplugged, its line hung up) no longer opens: no such unit, as
    // elsewhere, rather than not ready.
    if (result == PrinterWriteResult::not_ready || result == PrinterWriteResult::other_failure) {
      const HANDLE probe = open_for_writing(device_);
      if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
      } else if (const DWORD gone = GetLastError(); printer_result_of_error(gone) == PrinterWriteResult::no_such_unit) {
        error = gone;
        result = PrinterWriteResult::no_such_unit;
      }
    }
    note_lpt1_problem(device_name_, system_message(error));
    return result;
  }

  std::wstring device_;
  std::string device_name_;
  std::optional<std::string> status_file_;
  std::chrono::seconds timeout_;
  bool probed_;
  HANDLE channel_ = INVALID_HANDLE_VALUE;
  std::uint64_t offset_ = 0;  // where the next byte goes on a printer share
  HANDLE written_ = nullptr;
  unsigned char buffer_ = 0;
  ExitActionHandle close_at_exit_ = 0;
};

}  // namespace

// The settings are the shared ones (lpt1_settings.hpp): VORTANEX_LPT1_FORMAT serves the print
// queues of the other systems; the printer time-out is the same everywhere.
std::unique_ptr<PrinterPort> make_lpt1_port(const Lpt1Settings& settings) {
  const std::wstring device = settings.redirection ? wide_of(*settings.redirection) : first_parallel_printer;
  return std::make_unique<Lpt1Port>(settings, device);
}

}  // namespace vortanex::platform
