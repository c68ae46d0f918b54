#include "platform/posix/file_port.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/posix/cairo_pdf.hpp"
#include "platform/posix/device_calls.hpp"
#include "platform/posix/printer_paper.hpp"
#include "platform/posix/signals.hpp"
#include "platform/shared/cp437.hpp"
#include "platform/shared/lpt1_problem.hpp"

namespace vortanex::platform {
namespace {

// A file has no status register; it always counts as ready.
constexpr std::uint8_t file_status = printer_status::ready;
// Read and write for all, less the user's umask, as any new file.
constexpr mode_t new_file_mode = 0666;

PrinterWriteResult result_of_file_error(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return PrinterWriteResult::paper_out;  // no room for more
    default: return PrinterWriteResult::other_failure;
  }
}

// Writes all of `bytes`; the errno of the failure, or 0.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) {
      end_if_termination_pending();
      continue;
    }
    return written < 0 ? errno : EIO;
  }
  return 0;
}

class FilePortBase : public PrinterPort {
 public:
  FilePortBase(const Lpt1Settings& settings, std::string_view form, std::string path)
      : path_(std::move(path)),
        device_(std::string(form) + path_),
        status_file_(settings.status_file),
        format_(settings.format) {}

  std::uint8_t read_status() override {
    return status_file_ ? read_status_file_noting(*status_file_, device_) : file_status;
  }

 protected:
  // Why `path` failed, noted: a numbered document is named, the setting's own file is the device.
  void note(const std::string& path, const std::string& reason) {
    note_lpt1_problem(device_, path == path_ ? reason : path + ": " + reason);
  }

  PrinterWriteResult failed(int error, const std::string& path) {
    note(path, std::strerror(error));
    return result_of_file_error(error);
  }

  // Opens `path` for writing as a regular file; -1, with the reason noted, otherwise.
  // Non-blocking, so that a FIFO without a reader is refused instead of waited on.
  int open_regular_file(const std::string& path, int flags) {
    int fd = -1;
    do {
      end_if_termination_pending();
      fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, new_file_mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      note(path, std::strerror(errno));
      return -1;
    }
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
      note(path, "not a regular file (a printer device is named without file: or pdf:)");
      ::close(fd);
      return -1;
    }
    return fd;
  }

  std::string path_;
  std::string device_;
  std::optional<std::string> status_file_;
  DocumentFormat format_;
};

class FilePrinterPort final : public FilePortBase {
 public:
  FilePrinterPort(const Lpt1Settings& settings, std::string path)
      : FilePortBase(settings, "file:", std::move(path)) {}
  ~FilePrinterPort() override { close_channel(); }
  FilePrinterPort(const FilePrinterPort&) = delete;
  FilePrinterPort& operator=(const FilePrinterPort&) = delete;

  bool open_channel() override {
    if (fd_ >= 0) return true;
    fd_ = open_regular_file(path_, O_APPEND);
    if (fd_ >= 0) clear_lpt1_problem();
    return fd_ >= 0;
  }

  PrinterWriteResult write_byte(std::uint8_t byte) override {
    if (fd_ < 0) return PrinterWriteResult::refused;
    int error = 0;
    if (format_ == DocumentFormat::text) {
      const std::string text = text_.feed(byte);
      if (!text.empty()) line_open_ = text.back() != '\n';
      error = write_all(fd_, text);
    } else {
      const char raw = static_cast<char>(byte);
      error = write_all(fd_, std::string_view(&raw, 1));
    }
    return error == 0 ? PrinterWriteResult::taken : failed(error, path_);
  }

  // A text file is lines: the listing's last line, which a printer leaves open, ends in a line
  // feed, so that the next listing, a pager or the shell's prompt starts on a line of its own.
  PrinterWriteResult finish_job() override {
    if (fd_ < 0 || format_ != DocumentFormat::text || !line_open_) return PrinterWriteResult::taken;
    line_open_ = false;
    const int error = write_all(fd_, "\n");
    return error == 0 ? PrinterWriteResult::taken : failed(error, path_);
  }

  void close_channel() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  TextForm text_;
  bool line_open_ = false;
};

class PdfPrinterPort final : public FilePortBase {
 public:
  PdfPrinterPort(const Lpt1Settings& settings, std::string path)
      : FilePortBase(settings, "pdf:", std::move(path)) {}

  // The channel is cairo: without it no PDF can be made.
  bool open_channel() override {
    std::string reason;
    if (!load_cairo(reason)) {
      note_lpt1_problem(device_, reason);
      return false;
    }
    clear_lpt1_problem();
    return true;
  }

  PrinterWriteResult write_byte(std::uint8_t byte) override {
    if (!paper_) paper_.emplace();
    paper_->feed(byte);
    return PrinterWriteResult::taken;
  }

  void name_job(const Text& name) override {
    title_.clear();
    for (std::size_t index = 0; index < name.size(); ++index) title_ += cp437_to_utf8(code_at(name, index));
  }

  // The listing is whole: its document is written. One that a signal or a failure cut short is
  // never written.
  PrinterWriteResult finish_job() override {
    if (!paper_) return PrinterWriteResult::taken;
    const std::vector<PrintedPage> pages = paper_->pages();
    paper_.reset();
    const std::string path = numbered_path(path_, ++documents_);
    const int fd = open_regular_file(path, O_TRUNC);
    if (fd < 0) return PrinterWriteResult::refused;
    std::string reason;
    int write_error = 0;
    const bool written = write_pdf(fd, pages, title_, reason, write_error);
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    if (!written) {
      note(path, reason);
      return write_error != 0 ? result_of_file_error(write_error) : PrinterWriteResult::other_failure;
    }
    if (!closed) return failed(errno, path);
    return PrinterWriteResult::taken;
  }

  void close_channel() override { paper_.reset(); }

 private:
  std::optional<Paper> paper_;  // the listing being printed
  std::string title_;
  int documents_ = 0;
};

}  // namespace

std::string numbered_path(const std::string& path, int number) {
  if (number <= 1) return path;
  const std::size_t name_start = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  std::size_t dot = path.rfind('.');
  // A leading dot begins a hidden file's name, not an extension.
  if (dot == std::string::npos || dot <= name_start) dot = path.size();
  return path.substr(0, dot) + "-" + std::to_string(number) + path.substr(dot);
}

std::unique_ptr<PrinterPort> make_file_port(const Lpt1Settings& settings, std::string path) {
  return std::make_unique<FilePrinterPort>(settings, std::move(path));
}

std::unique_ptr<PrinterPort> make_pdf_port(const Lpt1Settings& settings, std::string path) {
  return std::make_unique<PdfPrinterPort>(settings, std::move(path));
}

}  // namespace vortanex::platform
