/*
 * Select graphic rendition (CSI ... m): the pen's attributes and colours, the 256-colour and
 * truecolour forms of 38 and 48, and the SCO alternate-set switches, each parameter subject to
 * its compatibility class. The erase cell follows the pen (screen_state.h).
 */
#include "terminal/parser.h"

#include "terminal/screen_state.h"

namespace {

void set_colour(Terminal *term, bool background, uint32_t colour)
{
    if (background) {
        term->pen_attrs = (term->pen_attrs & ~ATTR_BG_MASK) | colour << ATTR_BG_SHIFT;
        term->pen_truecolour.bg = optionalrgb_none;
    } else {
        term->pen_attrs = (term->pen_attrs & ~ATTR_FG_MASK) | colour << ATTR_FG_SHIFT;
        term->pen_truecolour.fg = optionalrgb_none;
    }
}

uint8_t channel(uint32_t v) { return v >= 256 ? 0 : uint8_t(v); }

/* 38 or 48 at parameter i: returns how many parameters after it were used. One colour form
 * per 38 or 48: the parameters after a 5;n are renditions again, never a 2;r;g;b. A 5 or 2
 * form without all its values takes the rest of the sequence with it, so that the colour
 * values are never read as renditions of their own. */
int extended_colour(Terminal *term, int i, bool background)
{
    const uint32_t *p = term->params;
    if (i + 2 < term->param_count && p[i + 1] == 5) {
        set_colour(term, background, p[i + 2] & 0xFF);
        return 2;
    }
    if (i + 4 < term->param_count && p[i + 1] == 2) {
        optionalrgb c = {1, channel(p[i + 2]), channel(p[i + 3]), channel(p[i + 4])};
        (background ? term->pen_truecolour.bg : term->pen_truecolour.fg) = c;
        return 4;
    }
    if (i + 1 < term->param_count && (p[i + 1] == 5 || p[i + 1] == 2))
        return term->param_count - i - 1;
    return 0;
}

void set_sco_charset(Terminal *term, int mode)
{
    if (!term->no_remote_charset)
        term->sco_charset_mode = mode;
    term_update_run_path(term);
}

void attr(Terminal *term, uint32_t set, uint32_t clear = 0)
{
    term->pen_attrs = (term->pen_attrs & ~clear) | set;
}

}  // namespace

void term_sgr(Terminal *term)
{
    const bool avo = compat(term, COMPAT_VT100AVO), other = compat(term, COMPAT_OTHER);
    const bool sco = compat(term, COMPAT_SCOANSI), vt220 = compat(term, COMPAT_VT220);
    for (int i = 0; i < term->param_count; i++) {
        const uint32_t p = term->params[i];
        switch (p) {
        case 0:
            term->pen_attrs = term->reset_attrs;
            term->pen_truecolour = truecolour_none;
            break;
        case 1: if (avo) attr(term, ATTR_BOLD); break;
        case 2: if (other) attr(term, ATTR_DIM); break;
        case 4: if (avo) attr(term, ATTR_UNDERLINE); break;
        case 5: if (avo) attr(term, ATTR_BLINK); break;
        case 6:
            if (sco) {
                term->text_blinks = false;
                attr(term, ATTR_BLINK);
            }
            break;
        case 7: attr(term, ATTR_REVERSE); break;
        case 9: attr(term, ATTR_STRIKETHROUGH); break;
        case 10: if (sco) set_sco_charset(term, SCO_CHARSET_OFF); break;
        case 11: if (sco) set_sco_charset(term, SCO_CHARSET_ON); break;
        case 12: if (sco) set_sco_charset(term, SCO_CHARSET_HIGH_BIT); break;
        case 21: if (other && avo) attr(term, ATTR_UNDERLINE); break;
        case 22: if (other || vt220) attr(term, 0, ATTR_BOLD | ATTR_DIM); break;
        case 24: if (other || vt220) attr(term, 0, ATTR_UNDERLINE); break;
        case 25: if (other || vt220) attr(term, 0, ATTR_BLINK); break;
        case 27: if (other || vt220) attr(term, 0, ATTR_REVERSE); break;
        case 29: attr(term, 0, ATTR_STRIKETHROUGH); break;
        case 38:
        case 48: i += extended_colour(term, i, p == 48); break;
        case 39: set_colour(term, false, COLOUR_DEFAULT_FG); break;
        case 49: set_colour(term, true, COLOUR_DEFAULT_BG); break;
        default:
            if (p >= 30 && p <= 37)
                set_colour(term, false, p - 30);
            else if (p >= 40 && p <= 47)
                set_colour(term, true, p - 40);
            else if (p >= 90 && p <= 97)
                set_colour(term, false, p - 90 + 8);
            else if (p >= 100 && p <= 107)
                set_colour(term, true, p - 100 + 8);
            break;
        }
    }
    set_erase_char(term);
}
