/*
 * Draws the pattern cuts twice over, as Braille characters for a terminal and as an SVG picture,
 * the latter with charts of the sweep. Both drawings turn a gain into a share of the radius with
 * the same reach function, measured from the highest gain of the cut being drawn, and both put
 * forward at the top with angles running clockwise. The Braille path draws lines of dots on a
 * canvas and then reads it out row by row; the SVG path appends elements to one string.
 */
#include "antenna_model/pictures.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "antenna_model/printed.hpp"

namespace vortanex::antenna_model {
namespace {

constexpr int plot_columns = 36;
constexpr int plot_rows = 18;
// A Braille character holds 2 by 4 dots, so 36 by 18 characters give a square of 72 by 72 dots.
// Changing one count without the other would stretch or cut off the plot.
constexpr int dots_across = plot_columns * 2;
constexpr int dots_down = plot_rows * 4;

// An empty cut has no highest element to point at, so it counts as 0.
double top_of(const PatternCut& cut) {
  return cut.gain_dbi.empty() ? 0 : *std::max_element(cut.gain_dbi.begin(), cut.gain_dbi.end());
}

// The share of the plot's radius at which a gain is drawn: 1 at the top, 0 at the range's end.
double reach(double gain, double top) { return std::clamp((gain - top + plot_range_db) / plot_range_db, 0.0, 1.0); }

// One byte per character, one bit for each of its eight dots, stored row after row. x grows to the
// right and y downwards.
class BrailleCanvas {
 public:
  BrailleCanvas() : cells_(static_cast<std::size_t>(plot_columns * plot_rows), 0) {}
  void dot(int x, int y) {
    // Dots outside the canvas are dropped, so callers need not clip their lines.
    if (x < 0 || y < 0 || x >= dots_across || y >= dots_down) return;
    static constexpr unsigned char bits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
    // Or-ing adds a dot without losing those already in the cell. Dot (5, 9) falls in column 2 of
    // row 2, so cell 2 * 36 + 2 = 74, at bits[1][1].
    cells_[static_cast<std::size_t>((y / 4) * plot_columns + x / 2)] |= bits[x % 2][y % 4];
  }
  void line(double x0, double y0, double x1, double y1) {
    // One step for each dot along the longer axis leaves no gaps. At least one step is taken,
    // since a line between equal points would otherwise divide by zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))));
    for (int k = 0; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      dot(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)));
    }
  }
  std::string row(int r) const {
    std::string text;
    for (int c = 0; c < plot_columns; ++c) {
      // The Braille characters start at 0x2800 and their low byte is the dot pattern. An empty
      // cell becomes the blank Braille character, not a space, so each row has the same width.
      const unsigned code = 0x2800u + cells_[static_cast<std::size_t>(r * plot_columns + c)];
      // Code points from 0x2800 to 0x28FF take three bytes in UTF-8: 0x2801 becomes E2 A0 81.
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
  }

 private:
  std::vector<unsigned char> cells_;
};

// Forward up, angles clockwise.
BrailleCanvas plot_of(const PatternCut& cut) {
  BrailleCanvas canvas;
  // Dots are numbered 0 to 71, so the middle is 35.5, and a radius of 35.5 just reaches the
  // outermost dots.
  const double centre_x = (dots_across - 1) / 2.0;
  const double centre_y = (dots_down - 1) / 2.0;
  const double radius = std::min(centre_x, centre_y);
  const auto place = [&](double angle, double share, double& x, double& y) {
    const double turn = angle * std::numbers::pi / 180;
    x = centre_x + radius * share * std::sin(turn);
    // Minus, because y grows downwards: angle 0 points up and 90 to the right.
    y = centre_y - radius * share * std::cos(turn);
  };
  for (int degrees = 0; degrees < 360; degrees += 6) {  // the ring of the top gain, dotted
    double x, y;
    place(degrees, 1, x, y);
    canvas.dot(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  }
  canvas.dot(static_cast<int>(std::lround(centre_x)), static_cast<int>(std::lround(centre_y)));
  const double top = top_of(cut);
  for (std::size_t k = 0; k < cut.angle.size(); ++k) {
    // Joins the last point to the first, which closes the outline.
    const std::size_t next = (k + 1) % cut.angle.size();
    double x0, y0, x1, y1;
    place(cut.angle[k], reach(cut.gain_dbi[k], top), x0, y0);
    place(cut.angle[next], reach(cut.gain_dbi[next], top), x1, y1);
    canvas.line(x0, y0, x1, y1);
  }
  return canvas;
}

std::string padded(std::string text, std::size_t width) {
  // Only lengthens, never cuts. Width is counted in bytes, which suits plain ASCII captions but
  // not Braille rows at three bytes a character.
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

}  // namespace

std::string braille_polar_plot(const Performance& design_frequency) {
  const BrailleCanvas e = plot_of(design_frequency.e_plane);
  const BrailleCanvas h = plot_of(design_frequency.h_plane);
  const std::string gap(4, ' ');
  std::string text = padded("E plane (horizontal), forward up", plot_columns) + gap + "H plane (vertical)\n";
  // The two canvases are read in step, since a terminal line has to hold a row of both.
  for (int r = 0; r < plot_rows; ++r) text += e.row(r) + gap + h.row(r) + "\n";
  text += printed("Ring: the top gain (%.2f dBi); centre: %.0f dB below it.\n", top_of(design_frequency.e_plane),
                  plot_range_db);
  return text;
}

std::string svg_picture(const Performance& design_frequency, const std::vector<Performance>& sweep,
                        const std::string& title) {
  // Positions further down are absolute within these 960 by 400 units: the two polar plots are
  // centred at x = 160 and 480, and the charts run from 680 to 930.
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"400\" viewBox=\"0 0 960 400\""
      " font-family=\"DejaVu Sans, sans-serif\" font-size=\"13\">\n"
      "<rect width=\"960\" height=\"400\" fill=\"white\"/>\n";
  svg += "<text x=\"480\" y=\"24\" text-anchor=\"middle\" font-size=\"16\">" + title + "</text>\n";
  const auto polar = [&](const PatternCut& cut, double cx, const char* caption) {
    // The centre height 210 and the radius 140 are also written out in the strings below, as in
    // the cross line from 70 to 350. They have to change together.
    const double cy = 210;
    const double radius = 140;
    std::string part;
    for (int ring = 0; ring < 3; ++ring) {
      // With a range of 30 dB the rings have radii of 140, 93.3 and 46.7. The legend below states
      // -10, -20 and -30 as fixed text, so it must follow any change of plot_range_db.
      part += printed("<circle cx=\"%.1f\" cy=\"210\" r=\"%.1f\" fill=\"none\" stroke=\"#bbb\"/>\n", cx,
                      radius * (1 - ring * 10 / plot_range_db));
    }
    part += printed("<line x1=\"%.1f\" y1=\"70\" x2=\"%.1f\" y2=\"350\" stroke=\"#ddd\"/>\n", cx, cx);
    part += printed("<line x1=\"%.1f\" y1=\"210\" x2=\"%.1f\" y2=\"210\" stroke=\"#ddd\"/>\n", cx - radius, cx + radius);
    const double top = top_of(cut);
    part += "<polygon fill=\"rgba(30,90,200,0.15)\" stroke=\"#1e5ac8\" stroke-width=\"1.5\" points=\"";
    // A polygon closes itself, so no point is repeated at the end.
    for (std::size_t k = 0; k < cut.angle.size(); ++k) {
      const double turn = cut.angle[k] * std::numbers::pi / 180;
      const double share = reach(cut.gain_dbi[k], top);
      part += printed("%.1f,", cx + radius * share * std::sin(turn));
      part += printed("%.1f ", cy - radius * share * std::cos(turn));
    }
    part += "\"/>\n";
    part += printed("<text x=\"%.1f\" y=\"62\" text-anchor=\"middle\">", cx) + caption + "</text>\n";
    part += printed("<text x=\"%.1f\" y=\"385\" text-anchor=\"middle\" font-size=\"11\">", cx) +
            printed("rings 0, -10, -20 dB, the centre -30 dB; 0 dB = %.2f dBi</text>\n", top);
    return part;
  };
  svg += polar(design_frequency.e_plane, 160, "E plane (horizontal), forward up");
  svg += polar(design_frequency.h_plane, 480, "H plane (vertical)");

  // The sweep: gain and front-to-back ratio above, SWR below.
  if (!sweep.empty()) {
    const double left = 680, right = 930;
    const double first = sweep.front().frequency_mhz, last = sweep.back().frequency_mhz;
    // The ends of the sweep fall on the frame's sides and its middle at 805. This takes the steps
    // to be in order of frequency.
    const auto x_of = [&](double mhz) { return left + (right - left) * (mhz - first) / (last - first); };
    double highest_db = 0;
    double highest_swr = 2;
    for (const Performance& step : sweep) {
      highest_db = std::max({highest_db, step.forward_gain_dbi, step.front_to_back_db});
      // Infinite values are passed over and the rest count as 10 at most, so one bad frequency
      // cannot flatten the curve. Starting from 2 keeps the axis, which begins at 1, from
      // shrinking to nothing.
      if (std::isfinite(step.swr)) highest_swr = std::max(highest_swr, std::min(step.swr, 10.0));
    }
    // Rounds up to a multiple of 5 for a tidy label: 17.2 becomes 20.
    highest_db = std::ceil(highest_db / 5) * 5;
    highest_swr = std::ceil(highest_swr);
    const auto chart = [&](double top, double bottom, double low, double high, const char* caption) {
      std::string part = printed("<rect x=\"680\" y=\"%.1f\" width=\"250\" height=\"%.1f\" fill=\"none\" stroke=\"#999\"/>\n",
                                 top, bottom - top);
      part += printed("<text x=\"676\" y=\"%.1f\" text-anchor=\"end\" font-size=\"11\">%.0f</text>\n", top + 4, high);
      part += printed("<text x=\"676\" y=\"%.1f\" text-anchor=\"end\" font-size=\"11\">%.0f</text>\n", bottom + 4, low);
      part += printed("<text x=\"805\" y=\"%.1f\" text-anchor=\"middle\">", top - 8) + caption + "</text>\n";
      return part;
    };
    // value picks the figure to draw from a step, so one routine serves all three curves.
    const auto curve = [&](double top, double bottom, double low, double high, const char* colour, auto value) {
      std::string part = std::string("<polyline fill=\"none\" stroke=\"") + colour + "\" stroke-width=\"1.5\" points=\"";
      for (const Performance& step : sweep) {
        // Figures off the scale are drawn on the frame: an infinite SWR along the top, a negative
        // ratio along the bottom.
        const double v = std::clamp(value(step), low, high);
        part += printed("%.1f,", x_of(step.frequency_mhz));
        // Turned over because y grows downwards: 10 dB on a scale of 0 to 20 lands at 220 - 150 *
        // 0.5 = 145.
        part += printed("%.1f ", bottom - (bottom - top) * (v - low) / (high - low));
      }
      return part + "\"/>\n";
    };
    // The frame and its curves must be given the same four numbers, or the curves would no longer
    // match the labels.
    svg += chart(70, 220, 0, highest_db, "gain dBi (blue), F/B dB (red)");
    svg += curve(70, 220, 0, highest_db, "#1e5ac8", [](const Performance& p) { return p.forward_gain_dbi; });
    svg += curve(70, 220, 0, highest_db, "#c83c1e", [](const Performance& p) { return p.front_to_back_db; });
    svg += chart(260, 350, 1, highest_swr, "SWR on 50 ohms");
    svg += curve(260, 350, 1, highest_swr, "#2a8a2a", [](const Performance& p) { return p.swr; });
    svg += printed("<text x=\"680\" y=\"368\" font-size=\"11\">%.1f MHz</text>\n", first);
    svg += printed("<text x=\"930\" y=\"368\" text-anchor=\"end\" font-size=\"11\">%.1f MHz</text>\n", last);
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace vortanex::antenna_model
