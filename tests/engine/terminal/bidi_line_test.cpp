/*
 * The test that lets a row skip the bidirectional algorithm: every code point whose type can
 * reorder a line or start an embedding (strong right-to-left, Arabic letters and numbers, the
 * explicit marks) must be admitted by it, or a row holding one would be shown unreordered.
 */
#include "bidi/bidi.h"
#include "terminal/bidi_line.h"

#include <gtest/gtest.h>

namespace {

TEST(BidiLine, EveryCharacterThatCanReorderALineIsAdmitted)
{
    constexpr uint32_t can_reorder =
        bidi_mask(bidi_type::R) | bidi_mask(bidi_type::AL) | bidi_mask(bidi_type::AN) |
        bidi_mask(bidi_type::LRE) | bidi_mask(bidi_type::RLE) | bidi_mask(bidi_type::LRO) |
        bidi_mask(bidi_type::RLO) | bidi_mask(bidi_type::PDF) | bidi_mask(bidi_type::LRI) |
        bidi_mask(bidi_type::RLI) | bidi_mask(bidi_type::FSI) | bidi_mask(bidi_type::PDI);
    std::vector<uint32_t> missed;
    for (uint32_t cp = 0; cp <= 0x10FFFF; cp++)
        if ((bidi_mask(bidi_getType(cp)) & can_reorder) && !bidi_may_change(cp))
            missed.push_back(cp);
    EXPECT_TRUE(missed.empty()) << missed.size() << " missed, the first U+" << std::hex
                                << (missed.empty() ? 0 : missed.front());
    // Latin, Greek, CJK and emoji are not.
    for (uint32_t cp : {0x41u, 0x3B1u, 0x4E00u, 0x1F600u, 0x301u})
        EXPECT_FALSE(bidi_may_change(cp)) << std::hex << cp;
}

}  // namespace
