// LPT1 on Windows: the device \\.\LPT1, or what VORTANEX_LPT1 names instead (another device, or
// a printer share \\server\queue). There is no status register to read: the status is 223
// (ready) when the device opens and no print queue on it reports a problem, and 255 otherwise.
// VORTANEX_LPT1_STATUS=FILE takes the status from the first byte of FILE instead, as elsewhere.
// The settings are held in UTF-8, as on the other systems.
#include <windows.h>
#include <winspool.h>

#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/shared/lpt1_port.hpp"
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

HANDLE open_for_writing(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A character device, or a printer share; not a file or a folder.
bool is_printer_device(HANDLE handle, const std::wstring& path) {
  return GetFileType(handle) == FILE_TYPE_CHAR || is_printer_share(path);
}

}  // namespace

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

bool is_printer_share(const std::wstring& path) {
  if (path.size() < 5 || path.compare(0, 2, L"\\\\") != 0 || path[2] == L'.' || path[2] == L'?') return false;
  const std::size_t separator = path.find(L'\\', 2);
  return separator != std::wstring::npos && separator > 2 && separator + 1 < path.size() &&
         path.find(L'\\', separator + 1) == std::wstring::npos;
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
  Lpt1Port(std::wstring device, std::optional<std::string> status_file)
      : device_(std::move(device)), status_file_(std::move(status_file)) {}
  ~Lpt1Port() override { close_channel(); }
  Lpt1Port(const Lpt1Port&) = delete;
  Lpt1Port& operator=(const Lpt1Port&) = delete;

  std::uint8_t read_status() override {
    if (status_file_) return read_status_file(*status_file_);
    if (channel_ == INVALID_HANDLE_VALUE) {
      const HANDLE probe = open_for_writing(device_);
      if (probe == INVALID_HANDLE_VALUE) return not_ready_status;
      const bool usable = is_printer_device(probe, device_);
      CloseHandle(probe);
      if (!usable) return not_ready_status;
    }
    return spooler_reports_ready(device_) ? printer_status::ready : not_ready_status;
  }

  bool open_channel() override {
    if (channel_ != INVALID_HANDLE_VALUE) return true;
    const HANDLE channel = open_for_writing(device_);
    if (channel == INVALID_HANDLE_VALUE) return false;
    if (!is_printer_device(channel, device_)) {
      CloseHandle(channel);
      return false;
    }
    channel_ = channel;
    close_at_exit_ = add_exit_action([this] { close_channel(); });
    return true;
  }

  PrinterWriteResult write_byte(std::uint8_t byte) override {
    if (channel_ == INVALID_HANDLE_VALUE) return PrinterWriteResult::refused;
    const unsigned char buffer = byte;
    DWORD written = 0;
    if (WriteFile(channel_, &buffer, 1, &written, nullptr)) {
      return written == 1 ? PrinterWriteResult::taken : PrinterWriteResult::refused;
    }
    return printer_result_of_error(GetLastError());
  }

  void close_channel() override {
    if (channel_ == INVALID_HANDLE_VALUE) return;
    remove_exit_action(close_at_exit_);
    CloseHandle(channel_);
    channel_ = INVALID_HANDLE_VALUE;
  }

 private:
  std::wstring device_;
  std::optional<std::string> status_file_;
  HANDLE channel_ = INVALID_HANDLE_VALUE;
  ExitActionHandle close_at_exit_ = 0;
};

}  // namespace

// The settings are the shared ones (lpt1_settings.hpp); VORTANEX_LPT1_FORMAT and
// VORTANEX_LPT1_TIMEOUT, checked there as everywhere, serve the print queues of the other
// systems: the system's own spooler and device time-outs serve here.
std::unique_ptr<PrinterPort> make_lpt1_port(const Lpt1Settings& settings) {
  const std::wstring device = settings.redirection ? wide_of(*settings.redirection) : first_parallel_printer;
  return std::make_unique<Lpt1Port>(device, settings.status_file);
}

}  // namespace vortanex::platform
