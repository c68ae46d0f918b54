/*
 * Writes pages of placed CP437 characters as a PDF to an open file descriptor, with cairo loaded
 * at run time rather than linked. The first call looks up the functions and keeps the outcome,
 * good or bad, for later calls. Drawing goes through those pointers, and cairo hands the finished
 * bytes back to a callback that writes them to the descriptor. Errors are gathered from the
 * callback, the drawing context and the surface, and judged once everything has been finished.
 */
#include "platform/posix/cairo_pdf.hpp"

#include <cairo/cairo-pdf.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/shared/cp437.hpp"

namespace vortanex::platform {
namespace {

// The list is expanded twice, once into pointer members and once into lookups, so a cairo function
// must be named here before it can be called through the table.
#define VORTANEX_CAIRO_FUNCTIONS(X)       \
  X(cairo_create)                         \
  X(cairo_destroy)                        \
  X(cairo_move_to)                        \
  X(cairo_pdf_surface_create_for_stream)  \
  X(cairo_pdf_surface_set_metadata)       \
  X(cairo_pdf_surface_set_size)           \
  X(cairo_select_font_face)               \
  X(cairo_set_font_size)                  \
  X(cairo_set_source_rgb)                 \
  X(cairo_show_page)                      \
  X(cairo_show_text)                      \
  X(cairo_status)                         \
  X(cairo_status_to_string)               \
  X(cairo_surface_destroy)                \
  X(cairo_surface_finish)                 \
  X(cairo_surface_status)                 \
  X(cairo_text_extents)

struct Cairo {
// The type comes from cairo's header inside decltype, which is not evaluated, so the program needs
// no link to the library.
#define VORTANEX_CAIRO_POINTER(name) decltype(&::name) name = nullptr;
  VORTANEX_CAIRO_FUNCTIONS(VORTANEX_CAIRO_POINTER)
#undef VORTANEX_CAIRO_POINTER
};

#ifdef __APPLE__
constexpr const char* cairo_library_name = "libcairo.2.dylib";
#else
constexpr const char* cairo_library_name = "libcairo.so.2";
#endif

struct LoadedCairo {
  bool usable = false;
  std::string reason;
  Cairo functions;
};

// The static is initialised once, so a failed load is not tried again in the same run. The library
// stays open because the pointers lead into it.
const LoadedCairo& loaded_cairo() {
  static const LoadedCairo loaded = [] {
    LoadedCairo result;
    void* const library = dlopen(cairo_library_name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = dlerror();
      result.reason = std::string("no cairo for the PDF (") + (error != nullptr ? error : cairo_library_name) + ")";
      return result;
    }
// The return leaves the enclosing lambda: the first missing name ends the load with usable still
// false.
#define VORTANEX_CAIRO_LOOK_UP(name)                                                              \
    result.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));          \
    if (result.functions.name == nullptr) {                                                       \
      result.reason = std::string("no cairo for the PDF (") + cairo_library_name + " lacks " #name ")"; \
      return result;                                                                              \
    }
    VORTANEX_CAIRO_FUNCTIONS(VORTANEX_CAIRO_LOOK_UP)
#undef VORTANEX_CAIRO_LOOK_UP
    result.usable = true;
    return result;
  }();
  return loaded;
}

constexpr double points_per_inch = 72;
constexpr double page_width = 8.5 * points_per_inch;
constexpr double column_width = points_per_inch / 10;
constexpr double line_height = points_per_inch / lines_per_inch;
// The first column stands three columns in from the paper's edge (the 80 columns leave half an
// inch): whole columns, so that a reader of the text by its pitch finds the printer's columns.
constexpr double left_margin = 3 * column_width;
// Where in its line a character stands: its baseline above the line's foot, for the descenders.
constexpr double baseline_above_foot = 0.25 * line_height;
constexpr const char* font_family = "DejaVu Sans Mono";

// Carries errno out of the callback, since cairo's own status says only that a write failed.
struct Output {
  int fd;
  int error = 0;
};

// A write may take part of the data: of 4096 bytes with 1000 taken, the loop goes on with the
// other 3096. A count of zero becomes EIO, so that it cannot loop for ever.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
  auto& output = *static_cast<Output*>(closure);
  while (length > 0) {
    const ssize_t written = ::write(output.fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      output.error = written < 0 ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

double page_height(const PrintedPage& page) { return page.lines * line_height; }

}  // namespace

bool load_cairo(std::string& reason) {
  const LoadedCairo& cairo = loaded_cairo();
  if (!cairo.usable) reason = cairo.reason;
  return cairo.usable;
}

// The descriptor stays open for the caller. On false, a nonzero write_error is the errno of a
// failed write; zero means that cairo was missing or could not draw.
bool write_pdf(int fd, const std::vector<PrintedPage>& pages, const std::string& title, std::string& reason,
               int& write_error) {
  write_error = 0;
  if (!load_cairo(reason)) return false;
  const Cairo& c = loaded_cairo().functions;
  Output output{fd};
  // The surface needs a size at creation; without pages it is 11 inches, 792 points.
  const double first_height = pages.empty() ? 11 * points_per_inch : page_height(pages.front());
  cairo_surface_t* surface = c.cairo_pdf_surface_create_for_stream(write_to_file, &output, page_width, first_height);
  if (!title.empty()) c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Vortanex");
  cairo_t* context = c.cairo_create(surface);
  c.cairo_select_font_face(context, font_family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // The size at which the font's advance is one column: 10 characters to the inch.
  constexpr double trial_size = 12;
  c.cairo_set_font_size(context, trial_size);
  cairo_text_extents_t extents{};
  c.cairo_text_extents(context, "0", &extents);
  // Scales by the measured advance: 7.5 points at size 12 gives 12 * 7.2 / 7.5 = 11.52. The test
  // avoids dividing by zero.
  c.cairo_set_font_size(context, extents.x_advance > 0 ? trial_size * column_width / extents.x_advance : trial_size);
  c.cairo_set_source_rgb(context, 0, 0, 0);
  for (const PrintedPage& page : pages) {
    // Cairo wants the size set before anything is drawn on the page.
    c.cairo_pdf_surface_set_size(surface, page_width, page_height(page));
    for (const PlacedCharacter& character : page.characters) {
      const std::string glyph(cp437_to_utf8(character.code));
      // Placing each character by itself keeps rounding from adding up along a line. Column 4
      // starts at 21.6 + 28.8 = 50.4 points; y grows downwards.
      c.cairo_move_to(context, left_margin + character.column * column_width,
                      (character.line + 1) * line_height - baseline_above_foot);
      c.cairo_show_text(context, glyph.c_str());
    }
    c.cairo_show_page(context);
  }
  // Cairo objects keep their first error, so one check after drawing is enough. Finishing the
  // surface can still write, so its status is read afterwards, but before it is destroyed.
  const cairo_status_t drawn = c.cairo_status(context);
  c.cairo_destroy(context);
  c.cairo_surface_finish(surface);
  const cairo_status_t finished = c.cairo_surface_status(surface);
  c.cairo_surface_destroy(surface);
  // Comes first because a failed write also leaves cairo in error, and errno names the cause
  // better.
  if (output.error != 0) {
    write_error = output.error;
    reason = std::strerror(output.error);
    return false;
  }
  if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS) {
    reason = std::string("cairo could not make the PDF: ") +
             c.cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : finished);
    return false;
  }
  return true;
}

}  // namespace vortanex::platform
