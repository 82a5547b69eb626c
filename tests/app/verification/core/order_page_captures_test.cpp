/*
 * Which page pictures the cipher scenarios' layout-remaining runs take: every dark one and the
 * light non-SSH one, of the six variant and appearance pairs.
 */
#include "app/verification/core/order_page_captures.h"

#include <gtest/gtest.h>

namespace {

using app::Appearance;

TEST(OrderPageCaptures, TheLayoutRemainingRunTakesTheDarkPicturesAndTheLightNonSSHOne)
{
    const struct {
        const char *variant;
        Appearance appearance;
        bool taken;
    } cases[] = {
        {"explicit", Appearance::light, false},  {"explicit", Appearance::dark, true},
        {"inherited", Appearance::light, false}, {"inherited", Appearance::dark, true},
        {"nonssh", Appearance::light, true},     {"nonssh", Appearance::dark, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::verification::takenWhenLayoutRemaining(c.variant, c.appearance), c.taken)
            << c.variant << " " << app::appearanceName(c.appearance);
}

} // namespace
