/*
 * The composition-rendering self-test (composition_rendering.h). Everything runs on the main
 * thread without waiting: each image shows the canvas exactly as the calls before it left it.
 */
#include "app/verification/defaultselftest/composition_rendering.h"

#include "app/application/app_model.h"
#include "app/canvas/session_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/marked_text.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/suite_entries.h"

#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"

#include <QBuffer>
#include <QPixmap>

#include <array>
#include <cstdlib>
#include <system_error>

namespace app::verification {

namespace {

constexpr std::array appearances{Appearance::light, Appearance::dark};
constexpr std::array fontSizes{14.0, 18.0};
constexpr QSize canvasSize(800, 240);
constexpr std::string_view fixtureText = "Cold composition rendering fixture\r\n\r\n";

std::optional<std::filesystem::path> probeFolderValue()
{
    const char *value = std::getenv("APP_RENDER_PROBE_DIR");
    if (!value)
        return std::nullopt;
    return std::filesystem::path(value);
}

// Best effort: an image that cannot be encoded or written is skipped.
void writeProbe(const QImage &image, const std::filesystem::path &path)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || encoded.isEmpty())
        return;
    try {
        kit::PrivateSessionFile::write(std::string_view(encoded.constData(), encoded.size()), path);
    } catch (const std::system_error &) {
    }
}

void makeProbeFolder(const std::filesystem::path &folder)
{
    try {
        kit::posix::createFolders(folder);
    } catch (const std::system_error &) {
        // Each write then fails and is skipped.
    }
}

CombinationResult renderCombination(Appearance appearance, double fontSize,
                                    const std::optional<std::filesystem::path> &probeFolder)
{
    CombinationResult result{appearance, fontSize, {}};
    const ColdDraws draws = drawColdCanvas(fontSize, sampleMarkedText());
    for (std::size_t draw = 0; draw < draws.images.size(); ++draw) {
        const QImage &image = draws.images[draw];
        result.counts.push_back(lightPixelsInBand(image, draws.bandIn(image)));
        if (probeFolder) {
            makeProbeFolder(*probeFolder);
            writeProbe(image, probeImagePath(*probeFolder, appearance, fontSize, int(draw)));
        }
    }
    return result;
}

} // namespace

ProbeBand ColdDraws::bandIn(const QImage &image) const
{
    const double scale = boundsHeight > 0 ? image.height() / boundsHeight : 1;
    return ProbeBand::of(top, cellHeight, scale, image.width());
}

ColdDraws drawColdCanvas(double fontSize, const QString &marked)
{
    TerminalSession session{kit::TerminalOptions()};
    SessionGridSource source(session);
    TerminalCanvas canvas(source);
    if (canvas.fontSize() != fontSize)
        canvas.applyDefaultFontSize(fontSize);
    canvas.setGeometry(QRect(QPoint(0, 0), canvasSize));
    canvas.layoutNow();
    session.feed(fixtureText);
    if (!marked.isEmpty())
        sendMarkedText(canvas, marked);

    ColdDraws draws;
    draws.top = canvas.compositionOrigin().y();
    draws.cellHeight = canvas.cellSize().height;
    draws.boundsHeight = canvas.rect().height();
    for (int draw = 0; draw < drawsPerCombination; ++draw) {
        QImage image = canvas.grab().toImage();
        if (image.isNull())
            break;
        draws.images.push_back(std::move(image));
    }
    return draws;
}

bool CombinationResult::passed() const
{
    return counts.size() == std::size_t(drawsPerCombination) &&
           std::ranges::all_of(counts, [](int count) { return count >= passingLightPixels; });
}

std::string combinationLine(const CombinationResult &result)
{
    std::string line = result.passed() ? "PASS" : "FAIL";
    line += " cold composition pixels ";
    line += appearanceName(result.appearance);
    line += " " + decimalText(result.fontSize) + " pt, first/second draw: ";
    line += numberList(result.counts);
    return line;
}

std::filesystem::path probeImagePath(const std::filesystem::path &folder, Appearance appearance,
                                     double fontSize, int draw)
{
    return folder.native() + "/composition-" + std::string(appearanceName(appearance)) + "-" +
           std::to_string(static_cast<long long>(fontSize)) + "-" + std::to_string(draw) + ".png";
}

CompositionRun renderColdCompositions(const std::optional<std::filesystem::path> &probeFolder,
                                      const std::function<void(const CombinationResult &)> &ended)
{
    CompositionRun run;
    for (const Appearance appearance : appearances) {
        setApplicationAppearance(appearance);
        for (const double fontSize : fontSizes) {
            CombinationResult result = renderCombination(appearance, fontSize, probeFolder);
            // A missing draw counts once for itself and once for the failed line.
            if (result.counts.size() < std::size_t(drawsPerCombination))
                ++run.failures;
            if (!result.passed())
                ++run.failures;
            if (ended)
                ended(result);
            run.results.push_back(std::move(result));
        }
    }
    return run;
}

Task<> compositionRenderingSelftest(AppModel &model, bool)
{
    const CompositionRun run = renderColdCompositions(
        probeFolderValue(), [](const CombinationResult &result) { printLine(combinationLine(result)); });
    model.disconnectAll();
    printLine(run.failures == 0 ? "SELFTEST PASS" : "SELFTEST FAIL");
    endRun(run.failures == 0 ? 0 : 1);
    co_return;
}

} // namespace app::verification
