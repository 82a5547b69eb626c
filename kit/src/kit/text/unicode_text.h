/*
 * The Unicode rules that the model's checks share: scalar decoding of UTF-8, the two kinds of
 * trimming the records use, and grapheme counting and splitting, lower case, the NFC form and
 * canonical equivalence, and the display order of names. Implemented with ICU (unicode_text.cpp);
 * text limits elsewhere count UTF-8 bytes. The control class the checks refuse (categories Cc and
 * Cf) is the peer-text filter's unsafe scalar, common/text/peer_text.h.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit::text {

// Scalars of a UTF-8 text; an ill-formed sequence reads as U+FFFD.
std::u32string scalars(std::string_view utf8);
// The UTF-8 form of scalars; each must be a Unicode scalar value.
std::string utf8(std::u32string_view scalars);
// Well-formed UTF-8: no overlong forms, surrogates, stray continuation bytes or values past U+10FFFF.
bool isWellFormedUtf8(std::string_view bytes);

// A blank is the tab or a character of category Zs; line breaks are not blanks.
bool isBlank(char32_t c);
std::string_view trimBlanks(std::string_view utf8);

// A line break: U+000A to U+000D, U+0085 and categories Zl and Zp (U+2028, U+2029).
bool isNewline(char32_t c);
// The pieces between line breaks, in order and untrimmed; a CR LF pair leaves an empty piece
// between its two breaks, as do adjacent breaks.
std::vector<std::string_view> splitAtNewlines(std::string_view utf8);

// White space and line breaks: the tab, category Zs and the line breaks.
bool isWhitespaceOrNewline(char32_t c);
std::string_view trimWhitespaceAndNewlines(std::string_view utf8);

// A character with the Unicode White_Space property, anywhere in the text.
bool containsWhiteSpace(std::string_view utf8);

// Normalization Form C. Texts are keys and names, so compare them in this form: two texts that
// differ only in how accents are composed are the same text. An ill-formed sequence becomes U+FFFD.
std::string nfc(std::string_view utf8);
// Canonical equivalence: equal NFC forms. Letter case still counts.
bool canonicallyEqual(std::string_view a, std::string_view b);

// Extended grapheme clusters, as a reader counts characters.
std::size_t graphemeCount(std::string_view utf8);
// The text up to the end of its `count`-th grapheme cluster (all of it when it holds fewer).
std::string_view graphemePrefix(std::string_view utf8, std::size_t count);
// The grapheme clusters themselves, in order: a backslash followed by a combining mark is one
// character, and not a backslash.
std::vector<std::string_view> graphemes(std::string_view utf8);

// Full Unicode lower case, the same in every locale.
std::string lowercased(std::string_view utf8);

// The order a file manager shows names in: letter case ignored, digit runs compared as numbers
// ("usb-2" before "usb-10"). Negative, zero or positive, like strcmp.
int compareForDisplay(std::string_view a, std::string_view b);

} // namespace kit::text
