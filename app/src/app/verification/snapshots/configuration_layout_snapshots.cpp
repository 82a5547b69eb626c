/*
 * The "configuration-layout" suite (configuration_layout_snapshots.h): the recorded frame and
 * anchors, the category check after each settle, the validation and serial states, the captures.
 */
#include "app/verification/snapshots/configuration_layout_snapshots.h"

#include "app/appearance/appearance.h"
#include "app/application/app_model.h"
#include "app/config/configuration_node.h"
#include "app/layout/grid_probes.h"
#include "app/layout/window_capture.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"

#include "kit/files/posix_file.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <array>
#include <map>
#include <system_error>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto settle = 250ms;
constexpr QSize areaSize{556, 568};
constexpr std::int64_t defaultBaud = 9600;
constexpr char areaName[] = "configuration";
constexpr std::array<const char *, 3> anchors{"categories", "options", "actions"};
constexpr char validationMessage[] = "Enter a host name or device path.";
constexpr std::array<Appearance, 2> appearances{Appearance::light, Appearance::dark};

// A probe's rectangle as it reports it, compared exactly.
struct ProbeRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    explicit ProbeRect(const GridProbes::Probe &probe)
        : x(probe.x), y(probe.y), width(probe.width), height(probe.height)
    {
    }
    std::string text() const { return rectText(QRectF(x, y, width, height)); }
    friend bool operator==(const ProbeRect &, const ProbeRect &) = default;
};

void requireLayout(bool holds, const std::string &sentence)
{
    if (!holds)
        throw LayoutViolation(sentence);
}

const GridProbes::Probe *findProbe(GridKind kind, const std::string &name)
{
    const auto &probes = GridProbes::shared().probes();
    const auto found = probes.find(GridProbes::registryKey(kind, name));
    return found == probes.end() ? nullptr : &found->second;
}

// What the run compares every category with, taken at the first one.
struct Reference {
    std::optional<QRect> frame;
    std::map<std::string, ProbeRect> anchors;
};

class Walk {
public:
    Walk(AppModel &model, std::string directory, WaitSleep sleep)
        : model_(model), directory_(std::move(directory)), sleep_(std::move(sleep))
    {
        if (!sleep_)
            sleep_ = sleepFor;
    }

    Task<> run()
    {
        try {
            kit::posix::createFolders(directory_);
        } catch (const std::system_error &) {
            // A folder that cannot be made fails at the first capture.
        }
        model_.showConfiguration(true);
        model_.setConnectionError(std::nullopt);
        model_.setStorageError(std::nullopt);
        requireDefaultBaud();
        for (const Appearance appearance : appearances) {
            appearance_ = appearance;
            setApplicationAppearance(appearance);
            co_await categories();
            co_await validationState();
            co_await serialState();
        }
    }

private:
    Task<> categories()
    {
        for (const std::string &path : ConfigurationNode::paths()) {
            if (!ConfigurationNode::isAvailable(path))
                continue;
            model_.setCategory(path);
            co_await sleep_(settle);
            checkCategory(path);
            const std::string stem = categoryStem(path);
            co_await captureAs(stem);
        }
    }

    Task<> validationState()
    {
        model_.setCategory("Session");
        model_.setConnectionError(validationMessage);
        co_await sleep_(settle);
        const QRect frame = laidOutFrame();
        requireLayout(frame == *reference_.frame, "the validation message moved the window to " +
                                                      rectText(frame) + " from " +
                                                      rectText(*reference_.frame) + place());
        co_await captureAs("validation");
    }

    Task<> serialState()
    {
        model_.setConnectionError(std::nullopt);
        model_.updateDraft(
            [](kit::ConnectionProfile &draft) { draft.selectProtocol(kit::ConnectionKind::serial); });
        requireDefaultBaud();
        co_await sleep_(settle);
        co_await captureAs("session-serial");
        model_.updateDraft(
            [](kit::ConnectionProfile &draft) { draft.selectProtocol(kit::ConnectionKind::ssh); });
    }

    void requireDefaultBaud() const
    {
        requireLayout(model_.draft().baud == defaultBaud,
                      "the draft's baud is " + std::to_string(model_.draft().baud) + ", not 9600");
    }

    std::string place() const { return " (" + std::string(appearanceName(appearance_)) + ")"; }

    // The configuration window's frame after its content has laid itself out now.
    QRect laidOutFrame() const
    {
        QWidget *window = model_.configurationWindow();
        requireLayout(window != nullptr, "Missing configuration window");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (QLayout *layout = window->layout())
            layout->activate();
        return window->frameGeometry();
    }

    void checkCategory(const std::string &path)
    {
        const QRect frame = laidOutFrame();
        const std::string at = " at " + path + place();
        if (!reference_.frame) {
            recordFrame(frame);
        } else {
            requireLayout(frame == *reference_.frame, "the window moved to " + rectText(frame) + " from " +
                                                          rectText(*reference_.frame) + at);
        }
        for (const char *anchor : anchors) {
            const GridProbes::Probe *probe = findProbe(GridKind::probe, anchor);
            requireLayout(probe && probe->area == areaName, std::string("Missing layout anchor: ") + anchor);
            const ProbeRect rect(*probe);
            const auto [recorded, first] = reference_.anchors.try_emplace(anchor, rect);
            requireLayout(first || recorded->second == rect, std::string("the layout anchor ") + anchor +
                                                                 " is " + rect.text() + ", not " +
                                                                 recorded->second.text() + at);
        }
    }

    void recordFrame(const QRect &frame)
    {
        QWidget *window = model_.configurationWindow();
        const QWidget *content = contentWidget(window);
        printLine(contentBoundsLine(content ? std::optional(content->size()) : std::nullopt, frame));
        const GridProbes::Probe *area = findProbe(GridKind::area, areaName);
        requireLayout(area != nullptr, "Missing configuration layout area");
        requireLayout(area->width == areaSize.width() && area->height == areaSize.height(),
                      "the configuration layout area is " + decimalText(area->width) + " x " +
                          decimalText(area->height) + ", not 556 x 568");
        reference_.frame = frame;
    }

    Task<> captureAs(std::string_view stem)
    {
        const std::string path =
            directory_ + "/" + std::string(stem) + "-" + std::string(appearanceName(appearance_)) + ".png";
        // Awaited by name: gcc 12 destroys temporaries of a co_await operand twice.
        Task<> capturing = capture(path, model_.configurationWindow(), true, sleep_);
        co_await capturing;
    }

    AppModel &model_;
    const std::string directory_;
    WaitSleep sleep_;
    Appearance appearance_ = Appearance::light;
    Reference reference_;
};

} // namespace

std::string categoryStem(const std::string &path)
{
    return QString::fromStdString(path).toLower().replace(QLatin1Char('/'), QLatin1Char('-')).toStdString();
}

std::string contentBoundsLine(const std::optional<QSize> &content, const QRect &frame)
{
    const std::string bounds =
        content ? "Optional((" + decimalText(content->width()) + ", " + decimalText(content->height()) + "))"
                : std::string("nil");
    return "Configuration content bounds: " + bounds + "; window: " + rectText(frame);
}

Task<> walkConfigurationLayout(AppModel &model, std::string directory, WaitSleep sleep)
{
    Walk walk(model, std::move(directory), std::move(sleep));
    Task<> walking = walk.run();
    co_await walking;
}

Task<> configurationLayoutSnapshots(AppModel &model, const std::string &directory, bool)
{
    try {
        Task<> walking = walkConfigurationLayout(model, directory);
        co_await walking;
    } catch (const LayoutViolation &violation) {
        printLine(std::string("FAIL configuration-layout: ") + violation.what());
        endRun(1);
    }
    printLine("PASS configuration-layout: all enabled categories preserve window, category pane, "
              "options pane and footer");
    printLine("SNAPSHOT done " + directory);
    endRun(0);
}

} // namespace app::verification
