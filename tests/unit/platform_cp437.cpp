/*
 * Checks the translation between code page 437 and Unicode in both directions, control codes
 * included, which have display glyphs here.
 */
#include <gtest/gtest.h>

#include "platform/shared/cp437.hpp"

namespace vortanex::platform {
namespace {

TEST(Cp437, DisplayGlyphsOfControlCodesAndTheEnds) {
  EXPECT_EQ(cp437_to_unicode(0), U' ');
  EXPECT_EQ(cp437_to_unicode(1), U'\u263A');
  EXPECT_EQ(cp437_to_unicode(13), U'\u266A');
  EXPECT_EQ(cp437_to_unicode(31), U'\u25BC');
  EXPECT_EQ(cp437_to_unicode(65), U'A');
  EXPECT_EQ(cp437_to_unicode(127), U'\u2302');
  EXPECT_EQ(cp437_to_unicode(132), U'\u00E4');
  EXPECT_EQ(cp437_to_unicode(225), U'\u00DF');
  EXPECT_EQ(cp437_to_unicode(255), U'\u00A0');
}

TEST(Cp437, FrameGlyphsAreTheDoubleBoxDrawingCharacters) {
  EXPECT_EQ(cp437_to_utf8(201), "\u2554");  // top-left
  EXPECT_EQ(cp437_to_utf8(187), "\u2557");
  EXPECT_EQ(cp437_to_utf8(200), "\u255A");
  EXPECT_EQ(cp437_to_utf8(188), "\u255D");
  EXPECT_EQ(cp437_to_utf8(186), "\u2551");
  EXPECT_EQ(cp437_to_utf8(205), "\u2550");
  EXPECT_EQ(cp437_to_utf8(204), "\u2560");
  EXPECT_EQ(cp437_to_utf8(185), "\u2563");
  // The same glyph as in the first check, now spelled as raw bytes, so the UTF-8 encoding itself
  // is tested too.
  EXPECT_EQ(cp437_to_utf8(201), "\xe2\x95\x94");
  EXPECT_EQ(cp437_to_utf8(132), "\xc3\xa4");
  EXPECT_EQ(cp437_to_utf8(0), " ");
}

// Code 0 is left out because it shows as a space, which comes back as 32. The counter is an int
// since a std::uint8_t could never pass 255 and end the loop.
TEST(Cp437, EveryCodeFrom1To255ComesBackFromItsGlyph) {
  for (int code = 1; code <= 255; ++code) {
    const auto glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(unicode_to_cp437(glyph), code) << "code " << code;
  }
}

TEST(Cp437, CharactersWithoutAGlyphHaveNoCode) {
  EXPECT_EQ(unicode_to_cp437(U'\u00E4'), 132);
  EXPECT_EQ(unicode_to_cp437(U'\u03BC'), 230);  // Greek mu for the micro sign
  // Without a glyph the result is empty, with no substitute such as a plain "a" for U+00E3.
  EXPECT_FALSE(unicode_to_cp437(U'\u20AC').has_value());
  EXPECT_FALSE(unicode_to_cp437(U'\u00E3').has_value());
}

}  // namespace
}  // namespace vortanex::platform
