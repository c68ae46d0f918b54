/*
 * Checks that to_upper changes the letters a to z and leaves digits, neighbouring signs and code
 * 132 alone.
 */
#include <gtest/gtest.h>

#include "console/text.hpp"
#include "console/text_services.hpp"

namespace vortanex {
namespace {

TEST(TextServices, ToUpperChangesOnlyAToZ) {
  EXPECT_EQ(to_upper(""), "");
  EXPECT_EQ(to_upper("q"), "Q");
  EXPECT_EQ(to_upper("azAZ09{`@"), "AZAZ09{`@");
  EXPECT_EQ(to_upper(text_of_codes({132})), text_of_codes({132}));
}

}  // namespace
}  // namespace vortanex
