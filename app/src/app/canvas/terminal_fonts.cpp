/*
 * Font resolution and the list of choices (terminal_fonts.h), over InstalledFont.
 */
#include "app/canvas/terminal_fonts.h"

#include "app/canvas/installed_fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace app::TerminalFonts {

namespace {

constexpr std::string_view systemMonospacedName = "DejaVuSansMono";

struct NameMapping {
    std::string_view platformName;
    std::string_view installedName;
};

// Menlo, Courier and Helvetica are DejaVu Sans Mono, Liberation Mono and DejaVu Sans here.
constexpr std::array<NameMapping, 14> nameMappings{{
    {"Menlo", "DejaVuSansMono"},
    {"Menlo-Regular", "DejaVuSansMono"},
    {"Menlo-Bold", "DejaVuSansMono-Bold"},
    {"Menlo-Italic", "DejaVuSansMono-Oblique"},
    {"Menlo-BoldItalic", "DejaVuSansMono-BoldOblique"},
    {"Courier", "LiberationMono"},
    {"Courier-Bold", "LiberationMono-Bold"},
    {"Courier-Oblique", "LiberationMono-Italic"},
    {"Courier-BoldOblique", "LiberationMono-BoldItalic"},
    {"Helvetica", "DejaVuSans"},
    {"Helvetica-Bold", "DejaVuSans-Bold"},
    {"Helvetica-Oblique", "DejaVuSans-Oblique"},
    {"Helvetica-BoldOblique", "DejaVuSans-BoldOblique"},
    {".AppleSystemUIFontMonospaced-Regular", systemMonospacedName},
}};

std::string unavailableWarning(const std::string &name)
{
    return "Saved font \u201c" + name + "\u201d is unavailable or not monospaced. Using System Monospaced.";
}

// An installed monospaced face by PostScript name, else absent.
std::optional<QFont> installedMonospaced(const std::string &name, double size)
{
    const InstalledFont *face = InstalledFont::withPostscriptName(installedPostscriptName(name));
    if (!face)
        return std::nullopt;
    std::optional<QFont> font = face->font(size);
    if (!font || !isMonospaced(*font))
        return std::nullopt;
    return font;
}

QFont boldOf(const QFont &regular)
{
    if (const InstalledFont *face = InstalledFont::drawing(regular))
        if (const InstalledFont *bold = InstalledFont::boldOf(*face))
            if (std::optional<QFont> font = bold->font(regular.pixelSize()))
                return *font;
    // A family without a bold face draws bold text in its regular face.
    return regular;
}

// Digit runs compare by value, everything else case-insensitively; Qt's collator offers a
// numeric mode only with some back ends and locales.
int naturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView runA = QStringView(a).mid(startA, i - startA);
            QStringView runB = QStringView(b).mid(startB, j - startB);
            while (runA.size() > 1 && runA.front() == u'0')
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.front() == u'0')
                runB = runB.mid(1);
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            if (const int order = runA.compare(runB); order != 0)
                return order;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    return (a.size() - i > 0) - (b.size() - j > 0);
}

std::vector<Choice> buildChoices()
{
    std::vector<Choice> list;
    for (const InstalledFont &face : InstalledFont::all()) {
        const std::optional<QFont> font = face.font(choiceTestSize);
        if (!font || !isMonospaced(*font))
            continue;
        list.push_back({face.postscriptName, face.fullName.empty() ? face.postscriptName : face.fullName});
    }
    sortByTitle(list);
    return list;
}

} // namespace

void sortByTitle(std::vector<Choice> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const Choice &a, const Choice &b) {
        return naturalCompare(QString::fromStdString(a.title), QString::fromStdString(b.title)) < 0;
    });
}

const std::vector<Choice> &choices()
{
    static const std::vector<Choice> list = buildChoices();
    return list;
}

bool isMonospaced(const QFont &font)
{
    if (!QFontInfo(font).fixedPitch())
        return false;
    const QFontMetricsF metrics(font);
    double narrowest = HUGE_VAL;
    double widest = -HUGE_VAL;
    for (const QString &text : {QStringLiteral("i"), QStringLiteral("M"), QStringLiteral("W"),
                                QStringLiteral("0"), QStringLiteral(" ")}) {
        const double width = metrics.horizontalAdvance(text);
        narrowest = std::min(narrowest, width);
        widest = std::max(widest, width);
    }
    return widthsAreEven(narrowest, widest);
}

bool widthsAreEven(double narrowest, double widest)
{
    // A spread of 0.1 up to the rounding of the subtraction is not below 0.1.
    return widest - narrowest < monospaceTolerance - 1e-9;
}

double usableSize(double size)
{
    if (!std::isfinite(size) || size < smallestSize || size > largestSize)
        return fallbackSize;
    return size;
}

std::string installedPostscriptName(const std::string &name)
{
    for (const NameMapping &mapping : nameMappings)
        if (mapping.platformName == name)
            return std::string(mapping.installedName);
    return name;
}

QFont systemMonospaced(double size, bool bold)
{
    const std::string name = std::string(systemMonospacedName) + (bold ? "-Bold" : "");
    if (const InstalledFont *face = InstalledFont::withPostscriptName(name))
        if (std::optional<QFont> font = face->font(size))
            return *font;
    // Without DejaVu Sans Mono, whatever Qt takes for a fixed-pitch family.
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(bold);
    setTerminalPixelSize(font, size);
    return font;
}

ResolvedTerminalFonts resolve(const std::optional<kit::TerminalFont> &font, double defaultSize)
{
    const double size = usableSize(font ? font->size : defaultSize);
    if (!font || font->name.empty())
        return {systemMonospaced(size, false), systemMonospaced(size, true), std::nullopt};
    if (std::optional<QFont> regular = installedMonospaced(font->name, size)) {
        if (*regular == systemMonospaced(size, false))
            return {*regular, systemMonospaced(size, true), std::nullopt};
        return {*regular, boldOf(*regular), std::nullopt};
    }
    return {systemMonospaced(size, false), systemMonospaced(size, true), unavailableWarning(font->name)};
}

QFont atSize(const QFont &font, double size)
{
    QFont sized = font;
    setTerminalPixelSize(sized, size);
    return sized;
}

} // namespace app::TerminalFonts
