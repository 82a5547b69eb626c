/*
 * GridProbes: the registry of layout probes, named frames that views report about themselves
 * while probes are switched on (snapshot runs, or APP_GRID=1). Views register through
 * grid_probe_tracker.h; the window capture (window_capture.h) writes the registry as the layout
 * report beside each image, and verification scenarios read it directly. Main thread only.
 */
#pragma once

#include "kit/base/json_coding.h"
#include "kit/base/uuid.h"

#include <QObject>

#include <map>
#include <optional>
#include <string>

namespace app {

enum class GridKind { area, probe };

} // namespace app

template <>
struct kit::EnumTable<app::GridKind> {
    static constexpr std::array<kit::RawRow<app::GridKind, std::string_view>, 2> rows{{
        {app::GridKind::area, "area"},
        {app::GridKind::probe, "probe"},
    }};
};

namespace app {

// The second switch: APP_GRID set to exactly "1". It only turns probe recording on.
struct GridOverlay {
    static bool enabled();
    static bool enabledFor(const std::optional<std::string> &gridValue);
};

class GridProbes : public QObject {
    Q_OBJECT

public:
    using Kind = GridKind;

    struct Probe {
        Kind kind = Kind::probe;
        std::string name;
        std::string area; // an area's own name for an area
        std::optional<std::string> edge; // alignment label, copied verbatim into reports
        double inset = 0; // an area's declared inner margin; 0 for probes
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;

        kit::Json toJson() const;
        static Probe fromJson(const kit::Json &j, const std::string &path = {});
        friend bool operator==(const Probe &, const Probe &) = default;
    };

    struct WindowSize {
        double width = 0;
        double height = 0;
    };

    GridProbes() = default;

    // The one registry the views report into; it lives until the process ends.
    static GridProbes &shared();

    // Read once per process: APP_SNAPSHOT present (any value, empty too), or GridOverlay on.
    static bool enabled();
    static bool enabledFor(const std::optional<std::string> &snapshotValue,
                           const std::optional<std::string> &gridValue);
    // Tests switch recording without touching the environment the rest of the process reads;
    // nothing goes back to the environment's answer.
    static void forceEnabled(std::optional<bool> on);

    // "area:NAME" or "probe:NAME": an area and a probe may share a name, two of one kind may not.
    static std::string registryKey(Kind kind, const std::string &name);

    const std::map<std::string, Probe> &probes() const { return probes_; }

    // Stores the probe under its key, whoever held it before, and makes `owner` the key's owner.
    void update(const Probe &probe, const kit::Uuid &owner);
    // Removes the element only while `owner` still owns its key, so a view that was replaced
    // does not take its successor's entry with it.
    void remove(Kind kind, const std::string &name, const kit::Uuid &owner);

    // The report text: every element sorted by area, then y, then x, and the window size, with
    // sorted keys. Nothing when a number is not finite or a text is not UTF-8.
    std::optional<std::string> report(WindowSize window) const;
    // Writes the report as the private file `path`, replacing whatever held the name (a link is
    // replaced, never followed); a failure leaves nothing written and is not reported.
    void write(const std::string &path, WindowSize window) const;

signals:
    // After every update and every removal, also when the stored value did not change.
    void changed();

private:
    std::map<std::string, Probe> probes_;
    std::map<std::string, kit::Uuid> owners_;
};

} // namespace app
