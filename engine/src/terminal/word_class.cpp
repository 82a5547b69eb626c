/*
 * Word classes (word_class.h): tagged bytes are first made Unicode (cell_text.h); ASCII takes
 * the terminal's word_class_table, and everything else the first range below that holds it.
 */
#include "terminal/word_class.h"

#include "charset/line_charset.h"
#include "terminal/cell_text.h"
#include "terminal/terminal.h"

namespace {

struct class_range {
    uint32_t first, last;
    int word_class;
};

/* Tested in order; the first match wins. */
constexpr class_range ranges[] = {
    {0x80, 0xA0, 0},
    {0xA1, 0xBF, 1},
    {0xD7, 0xD7, 1},
    {0xF7, 0xF7, 1},
    {0x37E, 0x37E, 1},     /* Greek punctuation */
    {0x387, 0x387, 1},
    {0x55A, 0x55F, 1},     /* Armenian punctuation */
    {0x589, 0x589, 1},
    {0x700, 0x70D, 1},     /* Syriac punctuation */
    {0x104A, 0x104F, 1},   /* Myanmar punctuation */
    {0x10FB, 0x10FB, 1},   /* Georgian punctuation */
    {0x1361, 0x1368, 1},   /* Ethiopic punctuation */
    {0x166D, 0x166E, 1},   /* Canadian syllabics punctuation */
    {0x17D4, 0x17DC, 1},   /* Khmer punctuation */
    {0x1800, 0x180A, 1},   /* Mongolian punctuation */
    {0x2000, 0x200A, 0},   /* spaces */
    {0x2070, 0x208F, 2},   /* superscripts and subscripts */
    {0x200B, 0x27FF, 1},   /* punctuation and symbols */
    {0x3000, 0x3000, 0},   /* ideographic space */
    {0x3001, 0x3020, 1},   /* ideographic punctuation */
    {0x303F, 0x309F, 3},   /* Hiragana */
    {0x30A0, 0x30FF, 3},   /* Katakana */
    {0x3300, 0x9FFF, 3},   /* CJK ideographs */
    {0xF900, 0xFAFF, 3},
    {0xAC00, 0xD7A3, 3},   /* Hangul syllables */
    {0xFE30, 0xFE6B, 1},   /* punctuation forms */
    {0xFF00, 0xFF0F, 1},   /* half- and full-width ASCII punctuation */
    {0xFF1A, 0xFF20, 1},
    {0xFF3B, 0xFF40, 1},
    {0xFF5B, 0xFF64, 1},
    {0xFFF0, 0xFFFF, 0},
};
constexpr int OTHER_CLASS = 2;

}  // namespace

int wordtype(const Terminal *term, uint64_t chr)
{
    const uint32_t uc = cell_char_to_unicode(term, chr, false);
    if (term->ucsdata->dbcs_screenfont)
        return uc == ' ' ? 0 : 1;
    if (uc < 0x80)
        return term->word_class_table[uc];
    for (const class_range &r : ranges)
        if (uc >= r.first && uc <= r.last)
            return r.word_class;
    return OTHER_CLASS;
}
