/*
 * The composition-model checks (terminal_input_steps.h): one TerminalComposition of no view
 * driven as an input method drives it, each check building on what the one before left. Ranges
 * are UTF-16 units; é is e with a combining acute accent throughout.
 */
#include "app/verification/terminalinput/terminal_input_steps.h"

#include "app/canvas/terminal_composition.h"
#include "app/canvas/terminal_fonts.h"

#include <QTextCharFormat>

namespace app::verification {

namespace {

using MarkedRange = TerminalComposition::Range;
constexpr qsizetype markedNotFound = TerminalComposition::notFound;
constexpr MarkedRange wholeMarkedText{markedNotFound, 0};
constexpr double markedLayoutWidth = 300;
// What the input method marks a double underline with, kept as it gives it.
constexpr int inputMethodUnderline = 9;

const QString imeComposedText = QString::fromUtf8("ab\u754Ce\u0301\U0001F600");
const QString imeReplacedText = QString::fromUtf8("\u65E5\u672C\u754Ce\u0301\U0001F600");
const QString imeStyledText = QStringLiteral("AB\nCD");

QTextCharFormat inputMethodFormat()
{
    QTextCharFormat format;
    format.setProperty(QTextFormat::TextUnderlineStyle, inputMethodUnderline);
    return format;
}

bool hasInputMethodUnderline(const std::optional<TerminalComposition::Substring> &substring)
{
    if (!substring)
        return false;
    for (const QTextLayout::FormatRange &range : substring->formats)
        if (range.start <= 0 && range.start + range.length > 0 &&
            range.format.intProperty(QTextFormat::TextUnderlineStyle) == inputMethodUnderline)
            return true;
    return false;
}

// Ranges, replacements and substrings, before any layout.
void compositionRangeChecks(TerminalComposition &composition, const Check &check)
{
    check(composition.set(imeComposedText, {}, {2, 1}, wholeMarkedText) &&
              composition.selection() == MarkedRange{2, 1},
          "IME retains the selected UTF-16 range");
    check(composition.set(QString::fromUtf8("\u65E5\u672C"), {}, {1, 1}, {0, 2}) &&
              composition.text() == imeReplacedText,
          "IME replaces only its requested marked-text range");
    check(!composition.set(QStringLiteral("invalid"), {}, {0, 0}, {markedNotFound - 1, 100}) &&
              composition.text() == imeReplacedText,
          "invalid IME replacement ranges do not overflow or change text");
    const auto tail = composition.substring({3, markedNotFound});
    check(tail && tail->text == QString::fromUtf8("e\u0301\U0001F600") && tail->actual == MarkedRange{3, 4},
          "IME substring ranges clip safely without splitting composed characters");
}

// Rectangles and hit tests on the laid-out text, then styled text over two lines.
void compositionLayoutChecks(TerminalComposition &composition, const Check &check, const QFont &font)
{
    composition.layout(font, markedLayoutWidth);
    const QRectF caret = composition.rectFor({0, 0}).rect;
    check(caret.width() == 0 && caret.height() > 0, "IME candidate insertion rectangle has zero width");
    const QRectF glyph = composition.rectFor({2, 1}).rect;
    check(glyph.width() > 0 && composition.characterIndexAt(glyph.center()) == 2,
          "IME character hit testing uses laid-out glyph bounds");
    check(composition.characterIndexAt({-100, -100}) == markedNotFound,
          "IME hit testing rejects points outside the composition");

    composition.set(imeStyledText, {{0, int(imeStyledText.size()), inputMethodFormat()}}, {1, 1},
                    wholeMarkedText);
    composition.layout(font, markedLayoutWidth);
    check(composition.rectFor({0, 5}).actual == MarkedRange{0, 3},
          "IME candidate rectangles report only the first line fragment");
    check(hasInputMethodUnderline(composition.substring({0, 1})),
          "IME-provided marked-text styling survives layout");
}

} // namespace

void compositionModelChecks(const Check &check)
{
    TerminalComposition composition;
    compositionRangeChecks(composition, check);
    compositionLayoutChecks(composition, check, TerminalFonts::systemMonospaced(18, false));
    check(!composition.set(QString(TerminalComposition::limit + 1, u'x'), {}, {0, 0}, wholeMarkedText) &&
              composition.text() == imeStyledText,
          "oversized IME composition is rejected without losing current text");
    composition.clear();
    check(composition.text().isEmpty() && composition.selection() == MarkedRange{0, 0},
          "cancelling composition clears marked text and selection");
}

} // namespace app::verification
