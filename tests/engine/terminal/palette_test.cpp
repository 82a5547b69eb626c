/*
 * The palette: the cube and grey formulas, where the configured colours land, the window's
 * overrides, colours set by sequences surviving a colour reconfiguration but not a full reset,
 * and the changed range reaching the window's palette slot at the next update.
 */
#include "paint_fixture.h"

namespace {

class Palette : public PaintTest {
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        make(4, 10);
    }
    void setConfColour(Conf *c, int i, rgb v)
    {
        conf_set_int_int(c, CONF_Colour, 3 * i, v.r);
        conf_set_int_int(c, CONF_Colour, 3 * i + 1, v.g);
        conf_set_int_int(c, CONF_Colour, 3 * i + 2, v.b);
    }
};

bool same(rgb a, rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(Palette, CubeAndGreyEntries)
{
    struct {
        unsigned index;
        rgb colour;
    } const cases[] = {
        {16, {0, 0, 0}},  {17, {0, 0, 95}},       {21, {0, 0, 255}},      {22, {0, 95, 0}},
        {52, {95, 0, 0}}, {196, {255, 0, 0}},     {110, {135, 175, 215}}, {231, {255, 255, 255}},
        {232, {8, 8, 8}}, {244, {128, 128, 128}}, {255, {238, 238, 238}},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(same(palette_cube_or_grey(c.index), c.colour)) << c.index;
        EXPECT_TRUE(same(term->live_palette[c.index], c.colour)) << c.index;
    }
}

TEST_F(Palette, ConfiguredColoursLandOnTheirIndexes)
{
    Conf *next = conf_copy(term->conf);
    for (unsigned i = 0; i < CONF_NCOLOURS; i++)
        setConfColour(next, int(i), rgb{uint8_t(i), uint8_t(100 + i), uint8_t(200 + i)});
    term_reconfig(term, next);
    conf_free(next);
    const unsigned expected[CONF_NCOLOURS] = {256, 257, 258, 259, 260, 261, 0,  8, 1,  9, 2,
                                              10,  3,   11,  4,   12,  5,   13, 6, 14, 7, 15};
    for (unsigned i = 0; i < CONF_NCOLOURS; i++)
        EXPECT_TRUE(
            same(term->live_palette[expected[i]], rgb{uint8_t(i), uint8_t(100 + i), uint8_t(200 + i)}))
            << i;
    for (unsigned n = 0; n < OSCP_NCOLOURS; n++) /* the Linux numbering reaches the same */
        EXPECT_EQ(colour_indices_oscp_to_osc4[colour_indices_conf_to_oscp[n]],
                  colour_indices_conf_to_osc4[n]);
}

TEST_F(Palette, BuiltInDefaultForegroundReachesTheWindowAtTheFirstUpdate)
{
    destroy();
    window.palette_calls.clear();
    init_ucs_generic(conf, &tables);
    term = term_init(conf, &tables, &window.win);
    term_size(term, 4, 10, 100);
    EXPECT_TRUE(window.palette_calls.empty()); /* nothing is sent before an update */
    advance(1);
    ASSERT_EQ(window.palette_calls.size(), 1u);
    const auto &[first, colours] = window.palette_calls[0];
    EXPECT_EQ(first + colours.size(), OSC4_NCOLOURS); /* entries still 0 (black) may be left out */
    ASSERT_LE(first, OSC4_COLOUR_FG);
    EXPECT_TRUE(same(colours[OSC4_COLOUR_FG - first], rgb{187, 187, 187}));
}

TEST_F(Palette, SequenceColourSurvivesColourReconfigurationAndResetRestoresTheConfigured)
{
    const rgb configured_red = term->live_palette[1];
    term_palette_set_sequence_colour(term, colour_indices_oscp_to_osc4[1], rgb{255, 0, 0});
    EXPECT_TRUE(same(term->live_palette[1], rgb{255, 0, 0}));

    Conf *next = conf_copy(term->conf);
    setConfColour(next, 0, rgb{1, 2, 3}); /* the default foreground */
    term_reconfig(term, next);
    conf_free(next);
    EXPECT_TRUE(same(term->live_palette[1], rgb{255, 0, 0}));
    EXPECT_TRUE(same(term->live_palette[256], rgb{1, 2, 3}));

    term_pwron(term, true); /* power-on leaves the palette alone */
    EXPECT_TRUE(same(term->live_palette[1], rgb{255, 0, 0}));

    palette_reset(term, false);
    EXPECT_TRUE(same(term->live_palette[1], configured_red));
}

TEST_F(Palette, OnlyTheChangedRangeIsSentAndTheDisplayRedrawn)
{
    type(U"ab");
    term->cursor_shown = false;
    settle();
    term_palette_set_sequence_colour(term, 3, rgb{1, 1, 1});
    term_palette_set_sequence_colour(term, 9, rgb{2, 2, 2});
    advance(1);
    ASSERT_EQ(window.palette_calls.size(), 1u);
    EXPECT_EQ(window.palette_calls[0].first, 3u);
    ASSERT_EQ(window.palette_calls[0].second.size(), 7u);
    EXPECT_TRUE(same(window.palette_calls[0].second[6], rgb{2, 2, 2}));
    /* every cell is drawn again, whole rows in one run each */
    EXPECT_EQ(textDraws().size(), 4u);

    settle();
    term_palette_set_sequence_colour(term, 3, rgb{1, 1, 1}); /* no change: nothing sent */
    advance(1);
    EXPECT_TRUE(window.palette_calls.empty());
    EXPECT_TRUE(window.draws.empty());
}

TEST_F(Palette, WindowOverridesRankBetweenConfigurationAndSequences)
{
    const rgb configured_blue = term->live_palette[4];
    window.overrides = {{4, 0x030201}, {5, 0x060504}};
    term_notify_palette_changed(term);
    EXPECT_TRUE(same(term->live_palette[4], rgb{1, 2, 3}));
    term_palette_set_sequence_colour(term, 5, rgb{9, 9, 9});
    EXPECT_TRUE(same(term->live_palette[5], rgb{9, 9, 9}));

    window.overrides.clear();
    term_notify_palette_changed(term); /* overrides gone, the sequence colour kept */
    EXPECT_TRUE(same(term->live_palette[4], configured_blue));
    EXPECT_TRUE(same(term->live_palette[5], rgb{9, 9, 9}));
}

} // namespace
