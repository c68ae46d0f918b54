/*
 * Reads the text of a generated NEC deck back into wires and measures them against the figures of
 * the design it was built from. The path is compute_design, build_model, nec_deck, then wires_of,
 * so an error in any stage shows up as a wrong length, gap or position. The design is in inches
 * and the deck in metres, with x along the boom, y across it and z upwards from its axis. Separate
 * tests cover the comment cards, the choice of tube diameter and the frequency sweep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "antenna_model/nec_model.hpp"

namespace vortanex {
namespace {

using antenna_model::build_model;
using antenna_model::nec_deck;

// One straight wire, with its members in the order of the fields on the card; coordinates and
// radius are in metres.
struct Card {
  int tag = 0, segments = 0;
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0, radius = 0;
  double length() const { return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1)); }
};

// The GW cards of a deck, read back as nec2c reads them.
std::vector<Card> wires_of(const std::string& deck) {
  std::vector<Card> cards;
  std::istringstream lines(deck);
  std::string line;
  while (std::getline(lines, line)) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test that passes over all other cards.
    if (line.rfind("GW ", 0) != 0) continue;
    std::istringstream fields(line.substr(3));
    Card card;
    fields >> card.tag >> card.segments >> card.x1 >> card.y1 >> card.z1 >> card.x2 >> card.y2 >> card.z2 >> card.radius;
    EXPECT_FALSE(fields.fail()) << line;
    cards.push_back(card);
  }
  return cards;
}

// The error is a fraction of the wanted value, which must be above zero: 1.001 found for 1 wanted
// gives 0.001.
double relative_error(double found, double wanted) { return std::abs(found - wanted) / wanted; }

class DeckReproducesTheDesign : public ::testing::TestWithParam<DesignInputs> {};

TEST_P(DeckReproducesTheDesign, LoopsSpacingsScreenAndFeed) {
  const DesignInputs inputs = GetParam();
  const AntennaDesign design = compute_design(inputs);
  const std::string deck = nec_deck(build_model(inputs, design));
  const std::vector<Card> cards = wires_of(deck);
  const int elements = static_cast<int>(inputs.element_count);
  std::map<int, double> perimeter;
  std::map<int, double> along;
  std::map<int, std::vector<Card>> by_tag;
  for (const Card& card : cards) {
    // Adding up the wires of a tag gives the perimeter of the polygon, which must match the
    // circumference within 0.1 percent. A 36-sided polygon merely inscribed in the circle would be
    // about 0.13 percent short and fail.
    perimeter[card.tag] += card.length();
    EXPECT_EQ(card.x1, card.x2) << "every element lies across the boom";
    along[card.tag] = card.x1;
    by_tag[card.tag].push_back(card);
  }
  // The screen counts as an element, so 20 elements mean tags 1 to 20, of which 2 to 20 are loops.
  // Stopping here on a mismatch keeps the lookups by tag below from inventing empty entries.
  ASSERT_EQ(static_cast<int>(by_tag.size()), elements) << "tag 1 the screen, then a tag per loop";
  const double mm = 1e-3;
  const auto metres = [mm](double inches) { return to_millimetres(inches) * mm; };
  for (int tag = 2; tag <= elements; ++tag) {
    const double circumference = tag == 2   ? design.reflector_circumference
                                 : tag == 3 ? design.driven_element_circumference
                                            : design.director_circumference;
    EXPECT_LT(relative_error(perimeter[tag], metres(circumference)), 1e-3) << "tag " << tag;
  }
  const double named[] = {design.screen_to_reflector,         design.reflector_to_driven_element,
                          design.driven_element_to_director_1, design.director_1_to_director_2,
                          design.director_2_to_director_3,     design.director_3_to_director_4};
  for (int tag = 2; tag <= elements; ++tag) {
    // The gap before tag 2 is entry 0, screen to reflector, and the gap before tag 7 is entry 5,
    // the last named one; from tag 8 on the common director spacing applies.
    const double spacing = tag - 2 < 6 ? named[tag - 2] : design.other_director_spacing;
    // The difference is signed, so elements placed in the wrong direction along the boom fail as
    // well.
    EXPECT_LT(relative_error(along[tag] - along[tag - 1], metres(spacing)), 1e-3) << "gap before tag " << tag;
  }
  // The screen: a grid of the printed width and height, the boom's axis at the hole's height.
  double low_y = 1, high_y = -1, low_z = 1, high_z = -1;
  for (const Card& card : by_tag[1]) {
    low_y = std::min({low_y, card.y1, card.y2});
    high_y = std::max({high_y, card.y1, card.y2});
    low_z = std::min({low_z, card.z1, card.z2});
    high_z = std::max({high_z, card.z1, card.z2});
  }
  EXPECT_LT(relative_error(high_y - low_y, metres(design.screen_width)), 1e-3);
  EXPECT_LT(relative_error(high_z - low_z, metres(design.screen_height)), 1e-3);
  // The boom's axis is at z = 0, so the lower edge of the screen lies at minus the height of the
  // hole.
  EXPECT_LT(relative_error(-low_z, metres(design.screen_hole_height)), 1e-3);
  // The driven element: an ellipse less high than wide by the printed figure, fed at the
  // middle of its lowest segment, which is its first wire.
  double width = 0, top = -1, bottom = 1;
  for (const Card& card : by_tag[3]) {
    width = std::max(width, 2 * std::abs(card.y1));
    top = std::max(top, card.z1);
    bottom = std::min(bottom, card.z1);
  }
  // The tolerance is 2 percent of the small difference between width and height, not of the loop's
  // size.
  EXPECT_NEAR(width - (top - bottom), metres(design.driven_element_ellipse), 0.02 * metres(design.driven_element_ellipse));
  const Card& feed = by_tag[3].front();
  EXPECT_EQ(feed.segments, 1);
  EXPECT_NEAR(feed.z1, bottom, 1e-6);
  EXPECT_NEAR(feed.z2, bottom, 1e-6);
  EXPECT_NEAR(feed.y1, -feed.y2, 1e-6);
  // A voltage source of 1 volt on tag 3, segment 1. The feed wire has a single segment, so the
  // source sits at its middle.
  EXPECT_NE(deck.find("\nEX 0 3 1 0 1 0\n"), std::string::npos);
  // No segment longer than a twentieth of the wavelength at the sweep's top; the grid's pitch
  // at most a tenth.
  const double shortest_wavelength = 299.792458 / (inputs.frequency_mhz * 1.03);
  for (const Card& card : cards) {
    EXPECT_LE(card.length() / card.segments, shortest_wavelength / 20 * 1.0001);
    if (card.tag == 1) {
      EXPECT_LE(card.length(), shortest_wavelength / 10 * 1.0001);
    }
  }
}

// The case with 7 elements ends exactly at the last named gap; the one with 6 stops a gap earlier.
INSTANTIATE_TEST_SUITE_P(Designs, DeckReproducesTheDesign,
                         ::testing::Values(DesignInputs{1296, 20}, DesignInputs{130, 99}, DesignInputs{2500, 6},
                                           DesignInputs{435.5, 7}, DesignInputs{144, 12}));

TEST(NecModel, CommentsGiveTheNumbersAndTheSimplifications) {
  const DesignInputs inputs{1296, 20};
  const std::string deck = nec_deck(build_model(inputs, compute_design(inputs)));
  for (const char* text : {"CM Vortanex loop yagi, 1296.000 MHz, 20 elements", "36 equal segments",
                           "5.00 mm diameter", "Left out: the boom", "equal-area rule", "Thin wire: loop segments",
                           "pitch 20.12 x 19.20 mm"}) {
    EXPECT_NE(deck.find(text), std::string::npos) << text;
  }
  // Every comment card fits the columns of a card, also with the largest figures.
  const DesignInputs largest{130, 99};
  // Both decks are joined, and the limit is applied to all their lines, not just the comments.
  std::istringstream lines(deck + nec_deck(build_model(largest, compute_design(largest))));
  std::string line;
  while (std::getline(lines, line)) EXPECT_LE(line.size(), 78u) << line;
  // At 144 MHz a loop segment is many radii long: no warning.
  const DesignInputs low{144, 20};
  // A 36th of the wavelength is about 58 mm here but only 6.4 mm at 1296 MHz, against a tube
  // radius of 2.5 mm.
  EXPECT_EQ(nec_deck(build_model(low, compute_design(low))).find("Thin wire: loop"), std::string::npos);
  // A thinner tube is the model's, and said.
  antenna_model::ModelOptions thin;
  thin.element_diameter_mm = 2;
  const std::string thin_deck = nec_deck(build_model(inputs, compute_design(inputs), thin));
  EXPECT_NE(thin_deck.find("2.00 mm diameter"), std::string::npos);
  // The radius is the last field of a wire card, in metres: 2 mm diameter gives 0.001000.
  EXPECT_NE(thin_deck.find(" 0.001000\n"), std::string::npos);
}

TEST(NecModel, SweepIsThreePercentEitherSideInThirteenSteps) {
  const std::vector<double> sweep = antenna_model::sweep_frequencies(1296);
  ASSERT_EQ(sweep.size(), 13u);
  EXPECT_DOUBLE_EQ(sweep.front(), 1296 * 0.97);
  // Index 6 is the middle of the thirteen points and must be the design frequency exactly, without
  // rounding from the steps.
  EXPECT_EQ(sweep[6], 1296);
  EXPECT_DOUBLE_EQ(sweep.back(), 1296 * 1.03);
}

}  // namespace
}  // namespace vortanex
