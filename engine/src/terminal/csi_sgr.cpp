/*
 * Select graphic rendition (CSI ... m): the pen's attributes and colours, the 256-colour and
 * truecolour forms of 38 and 48, and the SCO alternate-set switches, each parameter subject to
 * its compatibility class. The erase cell follows the pen (screen_state.h).
 */
#include "terminal/parser.h"

#include "terminal/screen_state.h"

#include <bit>
#include <cstddef>

namespace {

/* The pen while one sequence changes it, held in locals and stored once at the end; the
 * truecolour pair as one word, so that it stays in a register. */
struct pen_state {
    uint32_t attrs;
    uint64_t tc; /* the bytes of a truecolour: fg in the low half, bg in the high */

    pen_state(uint32_t a, truecolour t) : attrs(a), tc(std::bit_cast<uint64_t>(t)) {}

    void colour(bool background, uint32_t colour)
    {
        if (background)
            attrs = (attrs & ~ATTR_BG_MASK) | colour << ATTR_BG_SHIFT;
        else
            attrs = (attrs & ~ATTR_FG_MASK) | colour << ATTR_FG_SHIFT;
        rgb(background, optionalrgb_none);
    }

    void rgb(bool background, optionalrgb c)
    {
        const unsigned shift = background ? 32 : 0;
        tc = (tc & ~(uint64_t(UINT32_MAX) << shift)) | uint64_t(std::bit_cast<uint32_t>(c)) << shift;
    }

    void change(uint32_t set, uint32_t clear = 0) { attrs = (attrs & ~clear) | set; }
};
static_assert(offsetof(truecolour, fg) == 0 && offsetof(truecolour, bg) == 4);

uint8_t channel(uint32_t v) { return v >= 256 ? 0 : uint8_t(v); }

/* 38 or 48 at parameter i of n: returns how many parameters after it were used. One colour
 * form per 38 or 48: the parameters after a 5;n are renditions again, never a 2;r;g;b. A 5 or
 * 2 form without all its values takes the rest of the sequence with it, so that the colour
 * values are never read as renditions of their own. */
int extended_colour(pen_state &pen, const uint32_t *p, int i, int n, bool background)
{
    if (i + 2 < n && p[i + 1] == 5) {
        pen.colour(background, p[i + 2] & 0xFF);
        return 2;
    }
    if (i + 4 < n && p[i + 1] == 2) {
        pen.rgb(background, {1, channel(p[i + 2]), channel(p[i + 3]), channel(p[i + 4])});
        return 4;
    }
    if (i + 1 < n && (p[i + 1] == 5 || p[i + 1] == 2))
        return n - i - 1;
    return 0;
}

/* What a sequence does besides the pen, done once its renditions are read. */
struct sgr_effects {
    bool blink_off;       /* SCO blink: blinking text shows steady */
    int sco_charset = -1; /* the last SCO alternate-set switch, if any */
};

/* The renditions p[0..n) applied to the pen: a loop without calls, so that it keeps its state
 * in registers. */
pen_state apply_renditions(pen_state pen, sgr_effects &fx, const uint32_t *p, int n,
                           unsigned classes, uint32_t reset_attrs)
{
    /* Tested where used: one register for all the classes the loop reads. */
    auto avo = [classes] { return (classes & COMPAT_VT100AVO) != 0; };
    auto other = [classes] { return (classes & COMPAT_OTHER) != 0; };
    auto sco = [classes] { return (classes & COMPAT_SCOANSI) != 0; };
    auto other_or_vt220 = [classes] { return (classes & (COMPAT_OTHER | COMPAT_VT220)) != 0; };
    for (int i = 0; i < n; i++) {
        switch (p[i]) {
        case 0: pen = {reset_attrs, truecolour_none}; break;
        case 1: if (avo()) pen.change(ATTR_BOLD); break;
        case 2: if (other()) pen.change(ATTR_DIM); break;
        case 4: if (avo()) pen.change(ATTR_UNDERLINE); break;
        case 5: if (avo()) pen.change(ATTR_BLINK); break;
        case 6:
            if (sco()) {
                fx.blink_off = true;
                pen.change(ATTR_BLINK);
            }
            break;
        case 7: pen.change(ATTR_REVERSE); break;
        case 9: pen.change(ATTR_STRIKETHROUGH); break;
        case 10: if (sco()) fx.sco_charset = SCO_CHARSET_OFF; break;
        case 11: if (sco()) fx.sco_charset = SCO_CHARSET_ON; break;
        case 12: if (sco()) fx.sco_charset = SCO_CHARSET_HIGH_BIT; break;
        case 21: if (other() && avo()) pen.change(ATTR_UNDERLINE); break;
        case 22: if (other_or_vt220()) pen.change(0, ATTR_BOLD | ATTR_DIM); break;
        case 24: if (other_or_vt220()) pen.change(0, ATTR_UNDERLINE); break;
        case 25: if (other_or_vt220()) pen.change(0, ATTR_BLINK); break;
        case 27: if (other_or_vt220()) pen.change(0, ATTR_REVERSE); break;
        case 29: pen.change(0, ATTR_STRIKETHROUGH); break;
        case 38:
        case 48: i += extended_colour(pen, p, i, n, p[i] == 48); break;
        case 39: pen.colour(false, COLOUR_DEFAULT_FG); break;
        case 49: pen.colour(true, COLOUR_DEFAULT_BG); break;
        default:
            if (p[i] >= 30 && p[i] <= 37)
                pen.colour(false, p[i] - 30);
            else if (p[i] >= 40 && p[i] <= 47)
                pen.colour(true, p[i] - 40);
            else if (p[i] >= 90 && p[i] <= 97)
                pen.colour(false, p[i] - 90 + 8);
            else if (p[i] >= 100 && p[i] <= 107)
                pen.colour(true, p[i] - 100 + 8);
            break;
        }
    }
    return pen;
}

/* A sequence of one reset or one basic colour, most of what programs send, applied without the
 * loop's setup: it has no effects besides the pen. Returns false, having changed nothing, for
 * any other rendition. */
bool apply_lone_rendition(Terminal *term, uint32_t v)
{
    pen_state pen(term->pen_attrs, term->pen_truecolour);
    if (v == 0)
        pen = {term->reset_attrs, truecolour_none};
    else if (v - 30 <= 7)
        pen.colour(false, v - 30);
    else if (v - 40 <= 7)
        pen.colour(true, v - 40);
    else
        return false;
    term->pen_attrs = pen.attrs;
    term->pen_truecolour = std::bit_cast<truecolour>(pen.tc);
    return true;
}

/* Any sequence, by the loop, and the erase cell after it; out of line, so that a lone
 * rendition pays for none of the loop's registers. */
[[gnu::noinline]] void apply_sgr(Terminal *term)
{
    sgr_effects fx{};
    const pen_state pen =
        apply_renditions({term->pen_attrs, term->pen_truecolour}, fx, term->params, term->param_count,
                         term->compat_classes, term->reset_attrs);
    term->pen_attrs = pen.attrs;
    term->pen_truecolour = std::bit_cast<truecolour>(pen.tc);
    if (fx.blink_off)
        term->text_blinks = false;
    if (fx.sco_charset >= 0) {
        if (!term->no_remote_charset)
            term->sco_charset_mode = fx.sco_charset;
        term_update_run_path(term);
    }
    set_erase_char(term);
}

}  // namespace

void term_sgr(Terminal *term)
{
    if (term->param_count == 1 && apply_lone_rendition(term, term->params[0]))
        set_erase_char(term);
    else
        apply_sgr(term);
}
