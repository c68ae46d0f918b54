/*
 * Turns an antenna's printed dimensions into straight wires in metres and writes them out as a
 * NEC-2 card deck. build_model places a wire-grid screen and one closed polygon per loop element
 * along the boom, with segment lengths chosen for the top of the sweep so that one geometry serves
 * all its frequencies. It gathers notes on the way, which nec_deck prints as comment cards ahead
 * of the wires. nec_deck leaves the model unchanged and adds the feed, a single frequency and two
 * pattern cuts, so a sweep takes one deck per frequency from the same model.
 */
#include "antenna_model/nec_model.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "antenna_model/printed.hpp"

namespace vortanex::antenna_model {
namespace {

constexpr double speed_of_light = 299.792458;  // metres per microsecond: lambda = c / MHz
// The loops need this many segments before the forward gain settles (fewer make it too high:
// 12 give 0.8 dB too much at 1296 MHz); a multiple of four keeps each loop symmetrical, with
// one segment lying flat at its bottom.
constexpr int settled_segments_per_loop = 36;
constexpr double longest_segment = 1.0 / 20;  // wavelengths
constexpr double widest_pitch = 1.0 / 10;     // wavelengths, as the notes ask of the mesh
// Below this many radii a segment leaves the thin-wire approximation's comfort zone.
constexpr double comfortable_radii = 8;

double metres(double inches) { return to_millimetres(inches) / 1000; }

// Integer division drops the remainder: 21 gives 24 / 4 * 4 = 24, 22 gives 25 / 4 * 4 = 24, and 24
// stays 24.
int rounded_up_to_four(int count) { return (count + 3) / 4 * 4; }

// The vertices of a polygon of `sides` on the ellipse of half-width a and half-height b around
// the origin, turned so that its first side lies flat at the bottom.
std::vector<Point> polygon(double a, double b, int sides) {
  std::vector<Point> vertices;
  for (int k = 0; k < sides; ++k) {
    // Vertices 0 and 1 fall half a side's angle to either side of straight down, hence at equal
    // height: with 36 sides they lie at -95 and -85 degrees. build_model relies on this when it
    // lifts a loop by vertex 0's height and feeds the wire between these two.
    const double angle = -std::numbers::pi / 2 - std::numbers::pi / sides + 2 * std::numbers::pi * k / sides;
    vertices.push_back({0, a * std::cos(angle), b * std::sin(angle)});
  }
  return vertices;
}

double perimeter(const std::vector<Point>& vertices) {
  double sum = 0;
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    const Point& p = vertices[k];
    // The modulo leads from the last vertex back to the first, so the closing side is counted too.
    const Point& q = vertices[(k + 1) % vertices.size()];
    sum += std::hypot(q.y - p.y, q.z - p.z);
  }
  return sum;
}

// The polygon whose perimeter is `circumference`, its height less than its width by
// `height_shortfall` (0 for a round loop).
std::vector<Point> loop_of(double circumference, double height_shortfall, int sides) {
  // The first guess is the true circle, which is slightly too small because a polygon inside it
  // has a shorter perimeter.
  double a = circumference / (2 * std::numbers::pi);
  for (int round = 0; round < 60; ++round) {
    // Half the shortfall comes off the half-height, so the full axes of the ellipse differ by the
    // whole of it.
    const double found = perimeter(polygon(a, a - height_shortfall / 2, sides));
    // For a round loop the perimeter is proportional to a, so one correction is enough:
    // circumference 100 with 36 sides starts at a = 15.915, measures 99.87 and ends at 15.936.
    // With a shortfall the height does not scale along with a, so the correction has to be
    // repeated.
    a *= circumference / found;
  }
  return polygon(a, a - height_shortfall / 2, sides);
}

}  // namespace

std::vector<double> sweep_frequencies(double design_frequency_mhz) {
  std::vector<double> frequencies;
  const int half = sweep_steps / 2;
  // Counting from -half to half gives 2 * half + 1 points, which equals sweep_steps only while
  // that is odd. Step 0 is exactly the design frequency; at 1296 MHz the 13 points run from
  // 1257.12 to 1334.88, 6.48 MHz apart.
  for (int step = -half; step <= half; ++step) {
    frequencies.push_back(design_frequency_mhz * (1 + sweep_half_width * step / half));
  }
  return frequencies;
}

NecModel build_model(const DesignInputs& inputs, const AntennaDesign& design, const ModelOptions& options) {
  NecModel model;
  model.design_frequency_mhz = inputs.frequency_mhz;
  model.element_count = static_cast<int>(inputs.element_count);
  // The highest frequency has the shortest wave and so needs the finest mesh. For 1296 MHz it is
  // 299.792458 / 1334.88 = 0.2246 m, which makes the longest segment 11.2 mm.
  const double shortest_wavelength = speed_of_light / (inputs.frequency_mhz * (1 + sweep_half_width));
  // Halves the diameter and converts millimetres to metres in one step: 5 mm becomes 0.0025.
  const double radius = options.element_diameter_mm / 2000;
  const int factor = std::max(1, options.segment_factor);
  auto& notes = model.comments;

  // Along the boom: the screen, the reflector, the driven element and the directors at the
  // printed spacings, N - 1 gaps.
  std::vector<double> gaps = {design.screen_to_reflector,         design.reflector_to_driven_element,
                              design.driven_element_to_director_1, design.director_1_to_director_2,
                              design.director_2_to_director_3,     design.director_3_to_director_4};
  const int elements = model.element_count;
  while (static_cast<int>(gaps.size()) < elements - 1) gaps.push_back(design.other_director_spacing);
  // Six gaps are listed by name, so a short antenna drops the surplus: 5 elements keep the first
  // 4. A longer one has been filled up by the loop above: 10 elements get 3 more gaps of the
  // common spacing.
  gaps.resize(static_cast<std::size_t>(elements - 1));
  // A running sum from the screen at 0, so the element with tag n stands at along[n - 1].
  std::vector<double> along = {0};
  for (double gap : gaps) along.push_back(along.back() + metres(gap));

  notes.push_back(printed("Vortanex loop yagi, %.3f MHz, %d elements: the printed dimensions.",
                          inputs.frequency_mhz, elements));
  notes.push_back("Metres. x along the boom towards the directors, y across, z up.");
  notes.push_back("Tag 1 the mesh screen, 2 the reflector, 3 the driven element, 4.. directors");
  notes.push_back(printed("Wavelength at the sweep's top (+%.0f %%): %.2f mm; segments 1/20 of it.", sweep_half_width * 100, shortest_wavelength * 1000));

  // The loops: polygons of equal straight segments, the perimeter the printed circumference.
  int sides = options.segments_per_loop;
  if (sides <= 0) {
    // The longer of these two loops decides, and all loops then share one count.
    const double longest_loop = metres(std::max(design.reflector_circumference, design.driven_element_circumference));
    // At 1296 MHz a loop of 240 mm needs 240 / 11.23, so 22 segments, rounded to 24, and the
    // settled 36 wins. The wavelength rule takes over only for loops longer than 36 / 20 = 1.8 of
    // the shortest wavelengths.
    sides = std::max(settled_segments_per_loop,
                     rounded_up_to_four(static_cast<int>(std::ceil(longest_loop / (shortest_wavelength * longest_segment)))));
  }
  // The factor multiplies the polygon's sides, not the segments per wire, so a finer mesh also
  // follows the curve more closely: 36 with factor 2 becomes 72. A count given by the caller is
  // multiplied as well.
  sides *= factor;
  notes.push_back(printed("Each loop a polygon of %d equal segments, its perimeter the printed", sides));
  notes.push_back(printed("circumference; %d per loop set by convergence (fewer read too high).", sides));
  notes.push_back(printed("Element wire: %.2f mm diameter (radius %.3f mm), the tubing of the notes.",
                          options.element_diameter_mm, radius * 1000));
  notes.push_back("Loops stand on the boom's axis, each lowest segment flat at z = 0;");
  notes.push_back(printed("the driven element %.2f mm higher, on its spacer.", to_millimetres(design.driven_element_spacer)));
  // Tags follow the order along the boom; tag 1 belongs to the screen, so the loops begin at 2.
  for (int element = 2; element <= elements; ++element) {
    const bool driven = element == 3;
    const double circumference = element == 2 ? design.reflector_circumference
                                 : driven     ? design.driven_element_circumference
                                              : design.director_circumference;
    const double shortfall = driven ? metres(design.driven_element_ellipse) : 0;
    std::vector<Point> vertices = loop_of(metres(circumference), shortfall, sides);
    // Vertex 0 lies on the lowest side, so taking away its height puts that side at z = 0. The
    // driven element then rises by its spacer.
    const double lift = -vertices[0].z + (driven ? metres(design.driven_element_spacer) : 0);
    const double x = along[static_cast<std::size_t>(element - 1)];
    for (std::size_t k = 0; k < vertices.size(); ++k) {
      Point from = vertices[k];
      // The last wire ends on vertex 0 again, which closes the loop electrically.
      Point to = vertices[(k + 1) % vertices.size()];
      from.x = to.x = x;
      from.z += lift;
      to.z += lift;
      // One segment per wire, so segment n of a tag is the n-th side of its polygon. The feed
      // below counts on that numbering.
      model.wires.push_back({element, 1, from, to, radius});
    }
    const char* name = element == 2 ? "reflector" : driven ? "driven element" : "director";
    double width = 0;
    // Twice the largest distance from the middle is the full width, since the polygon is
    // symmetrical about y = 0.
    for (const Point& vertex : vertices) width = std::max(width, 2 * std::abs(vertex.y));
    if (driven || element <= 4) {
      notes.push_back(printed("Tag %d %s at x = %.2f mm: %.2f mm round, %.2f mm wide.", element, name,
                              x * 1000, to_millimetres(circumference), width * 1000));
    }
  }
  if (elements > 4) {
    notes.push_back(printed("Tags 5..%d directors as tag 4, %.2f mm apart from tag 6 on.", elements,
                            to_millimetres(design.other_director_spacing)));
  }
  // Segment 1 is the flat bottom side of the driven loop, because polygon starts there. NEC-2 puts
  // the source at the middle of a segment, hence at the loop's lowest point. Starting the polygon
  // elsewhere would move the feed.
  model.feed_tag = 3;
  model.feed_segment = 1;
  notes.push_back(printed("The driven element an ellipse %.2f mm less in height than width,",
                          to_millimetres(design.driven_element_ellipse)));
  notes.push_back("fed (1 V) at the middle of its lowest segment: tag 3, segment 1.");
  notes.push_back("The notes solder the cable at the top; the ellipse is the same upside down.");

  // The mesh screen: a grid of wires of the printed width and height, the boom through it at
  // the mounting hole's height.
  const double width = metres(design.screen_width);
  const double height = metres(design.screen_height);
  // z = 0 is the height of the boom's hole, so the lower edge lies that far below it.
  const double bottom = -metres(design.screen_hole_height);
  // Rounding up keeps the pitch at or under a tenth of the wave and makes whole cells fill the
  // screen exactly. At 1296 MHz a width of 300 mm gives 300 / 22.46 = 13.4, so 14 cells of 21.43
  // mm.
  const int across = static_cast<int>(std::ceil(width / (shortest_wavelength * widest_pitch)));
  const int up = static_cast<int>(std::ceil(height / (shortest_wavelength * widest_pitch)));
  const double pitch_y = width / across;
  const double pitch_z = height / up;
  // Equal-area rule: a wire's surface equals the strip of screen it stands for, 2 pi r = pitch.
  const double radius_horizontal = pitch_z / (2 * std::numbers::pi);
  // The pitches cross over: a horizontal wire stands for a strip as high as the vertical pitch, a
  // vertical wire for one as wide as the horizontal pitch. A pitch of 21.43 mm gives a radius of
  // 3.41 mm.
  const double radius_vertical = pitch_y / (2 * std::numbers::pi);
  const auto edge_segments = [&](double length) {
    // The tiny deduction stops rounding noise from adding a segment: an edge of exactly a tenth of
    // a wave may compute as 2.0000000001 and should give 2, not 3. An edge has at least one
    // segment before the factor is applied.
    return factor * std::max(1, static_cast<int>(std::ceil(length / (shortest_wavelength * longest_segment) - 1e-9)));
  };
  // One more row than there are cells, so the top edge gets its wires too.
  for (int j = 0; j <= up; ++j) {
    const double z = bottom + j * pitch_z;
    // Each cell edge is a wire of its own, because NEC-2 connects wires where their ends meet and
    // not where they cross. One long wire per row would leave the crossings unconnected.
    for (int i = 0; i < across; ++i) {
      const double y = -width / 2 + i * pitch_y;
      model.wires.push_back({model.screen_tag, edge_segments(pitch_y), {0, y, z}, {0, y + pitch_y, z}, radius_horizontal});
    }
  }
  for (int i = 0; i <= across; ++i) {
    const double y = -width / 2 + i * pitch_y;
    for (int j = 0; j < up; ++j) {
      const double z = bottom + j * pitch_z;
      model.wires.push_back({model.screen_tag, edge_segments(pitch_z), {0, y, z}, {0, y, z + pitch_z}, radius_vertical});
    }
  }
  notes.push_back(printed("Tag 1 screen at x = 0: %.2f mm wide, %.2f high, from z = %.2f mm;",
                          width * 1000, height * 1000, bottom * 1000));
  notes.push_back(printed("a wire grid of %d x %d cells, pitch %.2f x %.2f mm (at most 1/10 wave),",
                          across, up, pitch_y * 1000, pitch_z * 1000));
  notes.push_back(printed("radius %.3f mm (horizontal), %.3f mm (vertical) by the equal-area rule.",
                          radius_horizontal * 1000, radius_vertical * 1000));
  notes.push_back(printed("%d segments per grid edge.", edge_segments(std::max(pitch_y, pitch_z))));

  notes.push_back("Left out: the boom (25 mm square aluminium), the screws and rivets,");
  notes.push_back("the spacer, the feed gap and the cable; the copper driven element is round,");
  notes.push_back("not flattened; every wire is a perfect conductor in free space.");
  const double loop_segment = metres(design.director_circumference) / sides;
  // With 5 mm tubing the limit is 8 * 2.5 = 20 mm, so at 36 sides a director under 720 mm round
  // brings the caution. Raising segment_factor shortens the segments and brings it sooner.
  if (loop_segment < comfortable_radii * radius) {
    notes.push_back(printed("Thin wire: loop segments of %.2f mm are only %.1f radii long (8 or more",
                            loop_segment * 1000, loop_segment / radius));
    notes.push_back("is the thin-wire approximation's comfort zone): read the figures with care.");
    // Kept apart from the notes so that a caller can show it without reading the deck's comments.
    model.thin_wire_caution =
        printed("Caution: with %.2f mm tubing the loop segments are only %.1f radii long, where",
                2 * radius * 1000, loop_segment / radius) +
        "\nNEC-2's thin-wire model wants 8 or more: read the figures with care.\n";
  }
  // The shortest grid segment is held against the thickest grid wire. A square grid with two
  // segments per edge comes to pi, about 3.1 radii. This adds a note only and leaves
  // thin_wire_caution alone.
  const double grid_segment = std::min(pitch_y / edge_segments(pitch_y), pitch_z / edge_segments(pitch_z));
  if (grid_segment < comfortable_radii * std::max(radius_horizontal, radius_vertical)) {
    notes.push_back(printed("Thin wire: grid segments of %.2f mm are %.1f radii long.", grid_segment * 1000,
                            grid_segment / std::max(radius_horizontal, radius_vertical)));
  }
  if (elements == 6) {
    notes.push_back("With 6 elements the printed boom length subtracts one further spacing;");
    notes.push_back("the model places the 3 directors at the printed spacings.");
  }
  return model;
}

std::string nec_deck(const NecModel& model, double frequency_mhz) {
  if (frequency_mhz == 0) frequency_mhz = model.design_frequency_mhz;
  std::string deck;
  // Each note becomes one card, so a note must not contain a line break. CE closes the comments
  // and has to come before the first wire.
  for (const std::string& comment : model.comments) deck += "CM " + comment + "\n";
  deck += "CE\n";
  for (const Wire& wire : model.wires) {
    // Six decimals of a metre resolve one micrometre, fine enough for ends that meet in the model
    // to meet in the deck.
    deck += printed("GW %d %d %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", wire.tag, wire.segments, wire.from.x,
                    wire.from.y, wire.from.z, wire.to.x, wire.to.y, wire.to.z, wire.radius);
  }
  deck += "GE 0\n";
  // The feed is addressed by tag and by segment within that tag: a source of 1 V with no imaginary
  // part.
  deck += printed("EX 0 %d %d 0 1 0\n", model.feed_tag, model.feed_segment);
  deck += printed("FR 0 1 0 0 %.6f 0\n", frequency_mhz);
  // The horizontal cut comes first and the vertical one second. performance_of tells them apart by
  // this order and expects cut_points points in each, so both places have to change together.
  deck += printed("RP 0 1 %d 1000 90 0 0 1\n", cut_points);
  deck += printed("RP 0 %d 1 1000 -180 0 1 0\n", cut_points);
  deck += "EN\n";
  return deck;
}

}  // namespace vortanex::antenna_model
