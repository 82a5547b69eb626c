/*
 * The line cache: first-in first-out eviction over 256 slots that hits do not refresh, keys that
 * differ only in boldness or tracking, the -0 and NaN trackings, and emptying; and the font a key
 * asks for.
 */
#include "../qt_application.h"

#include "app/canvas/terminal_text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using app::TerminalTextLayout;
using Key = TerminalTextLayout::Key;

Key keyNumber(int n) { return {"line " + std::to_string(n), false, 0.5}; }

QStaticText lineNumber(int n) { return QStaticText(QString::number(n)); }

void fill(TerminalTextLayout &cache, int from, int to)
{
    for (int n = from; n < to; ++n)
        cache.store(keyNumber(n), lineNumber(n));
}

class TerminalTextLayoutTest : public testing::Test {
protected:
    void SetUp() override { app_test::ensureApplication(); }
    TerminalTextLayout cache;
};

TEST_F(TerminalTextLayoutTest, EvictsInStoreOrderWhateverIsLookedUp)
{
    fill(cache, 0, 256);
    EXPECT_EQ(cache.size(), 256u);
    for (int n = 0; n < 256; ++n)
        ASSERT_TRUE(cache.find(keyNumber(n))) << n;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(cache.find(keyNumber(0))->text(), "0"); // hits do not save it

    fill(cache, 256, 257);
    EXPECT_FALSE(cache.find(keyNumber(0)));
    EXPECT_TRUE(cache.find(keyNumber(1)));
    fill(cache, 257, 258);
    EXPECT_FALSE(cache.find(keyNumber(1)));
    EXPECT_TRUE(cache.find(keyNumber(2)));
    EXPECT_EQ(cache.size(), 256u);

    // A whole further round replaces every line in the same order.
    fill(cache, 258, 258 + 256);
    EXPECT_EQ(cache.size(), 256u);
    EXPECT_FALSE(cache.find(keyNumber(257)));
    EXPECT_EQ(cache.find(keyNumber(258))->text(), "258");
    EXPECT_EQ(cache.find(keyNumber(513))->text(), "513");
}

TEST_F(TerminalTextLayoutTest, BoldAndTrackingAreOfTheKey)
{
    cache.store({"ab", false, 0.5}, QStaticText("regular"));
    cache.store({"ab", true, 0.5}, QStaticText("bold"));
    cache.store({"ab", false, 0.75}, QStaticText("wider"));
    cache.store({"ab", false, std::nullopt}, QStaticText("untracked"));
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(cache.find({"ab", false, 0.5})->text(), "regular");
    EXPECT_EQ(cache.find({"ab", true, 0.5})->text(), "bold");
    EXPECT_EQ(cache.find({"ab", false, 0.75})->text(), "wider");
    EXPECT_EQ(cache.find({"ab", false, std::nullopt})->text(), "untracked");
    EXPECT_FALSE(cache.find({"abc", false, 0.5}));
    EXPECT_FALSE(cache.find({"a", false, 0.5}));
}

TEST_F(TerminalTextLayoutTest, NegativeZeroTrackingIsZeroAndNaNIsNeverKept)
{
    cache.store({"x", false, -0.0}, QStaticText("zero"));
    ASSERT_TRUE(cache.find({"x", false, 0.0}));
    EXPECT_EQ(cache.find({"x", false, 0.0})->text(), "zero");

    const double nan = std::nan("");
    for (int i = 0; i < 300; ++i)
        cache.store({"y", false, nan}, QStaticText("nan"));
    EXPECT_FALSE(cache.find({"y", false, nan}));
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(TerminalTextLayoutTest, RemoveAllStartsAgainAtTheFirstSlot)
{
    fill(cache, 0, 300);
    cache.removeAll();
    EXPECT_EQ(cache.size(), 0u);
    for (int n = 0; n < 300; ++n)
        ASSERT_FALSE(cache.find(keyNumber(n)));
    fill(cache, 1000, 1256);
    EXPECT_EQ(cache.size(), 256u);
    EXPECT_TRUE(cache.find(keyNumber(1000)));
    fill(cache, 1256, 1257);
    EXPECT_FALSE(cache.find(keyNumber(1000)));
    EXPECT_TRUE(cache.find(keyNumber(1001)));
}

TEST(TextKeyFont, TheKeySetsTrackingShapingAndLines)
{
    struct Case {
        const char *what;
        app::TextKey key;
        double spacing;
        bool shaped;
    };
    const std::vector<Case> cases{
        {"untracked: the face's own spacing, shaped", {"e\xcc\x81", false, std::nullopt}, 0.75, true},
        {"tracked: absolute spacing, unshaped", {"ab", false, -0.5}, -0.5, false},
        {"tracked and both lines", {"ab", true, 0.25, true, true}, 0.25, false},
        {"underlined only", {"ab", false, std::nullopt, true, false}, 0.75, true},
    };
    QFont face(QStringLiteral("DejaVu Sans Mono"));
    face.setLetterSpacing(QFont::AbsoluteSpacing, 0.75);
    face.setStrikeOut(true); // lines come from the key alone
    for (const Case &c : cases) {
        const QFont font = app::keyedFont(face, c.key);
        EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing) << c.what;
        EXPECT_DOUBLE_EQ(font.letterSpacing(), c.spacing) << c.what;
        EXPECT_EQ((font.styleStrategy() & QFont::PreferNoShaping) == 0, c.shaped) << c.what;
        EXPECT_EQ(font.underline(), c.key.underline) << c.what;
        EXPECT_EQ(font.strikeOut(), c.key.strikeOut) << c.what;
        EXPECT_EQ(font.family(), face.family()) << c.what;
    }
}

} // namespace
