/*
 * The fontconfig list of installed faces (installed_fonts.h).
 */
#include "app/canvas/installed_fonts.h"

#include <QFontInfo>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

std::string stringOf(FcPattern *pattern, const char *object)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char *>(value);
}

int integerOf(FcPattern *pattern, const char *object, int missing)
{
    int value = missing;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : missing;
}

std::vector<InstalledFont> listFonts()
{
    std::vector<InstalledFont> fonts;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects =
        FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_WEIGHT, FC_SLANT, nullptr);
    if (FcFontSet *set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern *face = set->fonts[i];
            InstalledFont font{stringOf(face, FC_POSTSCRIPT_NAME),
                               stringOf(face, FC_FAMILY),
                               stringOf(face, FC_STYLE),
                               stringOf(face, FC_FULLNAME),
                               integerOf(face, FC_WEIGHT, FC_WEIGHT_REGULAR),
                               integerOf(face, FC_SLANT, FC_SLANT_ROMAN) == FC_SLANT_ROMAN};
            if (!font.postscriptName.empty() && !font.family.empty())
                fonts.push_back(std::move(font));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // fontconfig's order depends on its cache; a stable order keeps the choices reproducible.
    std::stable_sort(fonts.begin(), fonts.end(), [](const InstalledFont &a, const InstalledFont &b) {
        return a.postscriptName < b.postscriptName;
    });
    return fonts;
}

} // namespace

void setTerminalPixelSize(QFont &font, double pixelSize)
{
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
}

bool InstalledFont::isBold() const { return weight >= FC_WEIGHT_BOLD; }

std::optional<QFont> InstalledFont::font(double pixelSize) const
{
    QFont font(QString::fromStdString(family));
    font.setStyleName(QString::fromStdString(style));
    setTerminalPixelSize(font, pixelSize);
    const QFontInfo info(font);
    if (info.family().toStdString() != family || info.styleName().toStdString() != style)
        return std::nullopt;
    return font;
}

const std::vector<InstalledFont> &InstalledFont::all()
{
    static const std::vector<InstalledFont> fonts = listFonts();
    return fonts;
}

const InstalledFont *InstalledFont::withPostscriptName(std::string_view name)
{
    for (const InstalledFont &font : all())
        if (font.postscriptName == name)
            return &font;
    return nullptr;
}

const InstalledFont *InstalledFont::drawing(const QFont &font)
{
    const QFontInfo info(font);
    const std::string family = info.family().toStdString();
    const std::string style = info.styleName().toStdString();
    for (const InstalledFont &face : all())
        if (face.family == family && face.style == style)
            return &face;
    return nullptr;
}

const InstalledFont *InstalledFont::boldOf(const InstalledFont &regular)
{
    const InstalledFont *best = nullptr;
    for (const InstalledFont &font : all()) {
        if (font.family != regular.family || font.upright != regular.upright || !font.isBold())
            continue;
        // The lightest bold face: Bold before ExtraBold or Black.
        if (!best || font.weight < best->weight)
            best = &font;
    }
    return best;
}

} // namespace app
