/*
 * The probe registry with its owner tokens, the two switches read from the environment, and the
 * layout report: elements sorted by area, y and x, beside the window size, with sorted keys.
 */
#include "app/layout/grid_probes.h"

#include "kit/files/private_session_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace app {

namespace {

std::optional<std::string> environmentValue(const char *name)
{
    if (const char *value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

std::optional<bool> &forcedSwitch()
{
    static std::optional<bool> forced;
    return forced;
}

bool finite(const GridProbes::Probe &p)
{
    return std::isfinite(p.inset) && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.width) &&
           std::isfinite(p.height);
}

// Area by byte order (Unicode scalar order for UTF-8), then y, then x; stable for the rest.
bool reportOrder(const GridProbes::Probe &a, const GridProbes::Probe &b)
{
    if (a.area != b.area)
        return a.area < b.area;
    if (a.y != b.y)
        return a.y < b.y;
    return a.x < b.x;
}

} // namespace

bool GridOverlay::enabledFor(const std::optional<std::string> &gridValue) { return gridValue == "1"; }

bool GridOverlay::enabled()
{
    static const bool on = enabledFor(environmentValue("APP_GRID"));
    return on;
}

kit::Json GridProbes::Probe::toJson() const
{
    kit::Json j{{"kind", kit::encodeJson(kind)},
                {"name", name},
                {"area", area},
                {"inset", inset},
                {"x", x},
                {"y", y},
                {"width", width},
                {"height", height}};
    kit::putIfPresent(j, "edge", edge);
    return j;
}

GridProbes::Probe GridProbes::Probe::fromJson(const kit::Json &j, const std::string &path)
{
    kit::JsonObject o(j, path);
    Probe p;
    p.kind = o.required<Kind>("kind");
    p.name = o.required<std::string>("name");
    p.area = o.required<std::string>("area");
    p.edge = o.whenPresent<std::string>("edge");
    p.inset = o.required<double>("inset");
    p.x = o.required<double>("x");
    p.y = o.required<double>("y");
    p.width = o.required<double>("width");
    p.height = o.required<double>("height");
    return p;
}

GridProbes &GridProbes::shared()
{
    static GridProbes *registry = new GridProbes; // never destroyed: views may report until exit
    return *registry;
}

bool GridProbes::enabledFor(const std::optional<std::string> &snapshotValue,
                            const std::optional<std::string> &gridValue)
{
    return snapshotValue.has_value() || GridOverlay::enabledFor(gridValue);
}

bool GridProbes::enabled()
{
    static const bool fromEnvironment =
        enabledFor(environmentValue("APP_SNAPSHOT"), environmentValue("APP_GRID"));
    return forcedSwitch().value_or(fromEnvironment);
}

void GridProbes::forceEnabled(std::optional<bool> on) { forcedSwitch() = on; }

std::string GridProbes::registryKey(Kind kind, const std::string &name)
{
    return std::string(kit::rawValue(kind)) + ":" + name;
}

void GridProbes::update(const Probe &probe, const kit::Uuid &owner)
{
    const std::string key = registryKey(probe.kind, probe.name);
    probes_.insert_or_assign(key, probe);
    owners_.insert_or_assign(key, owner);
    emit changed();
}

void GridProbes::remove(Kind kind, const std::string &name, const kit::Uuid &owner)
{
    const std::string key = registryKey(kind, name);
    const auto held = owners_.find(key);
    if (held == owners_.end() || held->second != owner)
        return;
    owners_.erase(held);
    probes_.erase(key);
    emit changed();
}

std::optional<std::string> GridProbes::report(WindowSize window) const
{
    if (!std::isfinite(window.width) || !std::isfinite(window.height))
        return std::nullopt;
    std::vector<Probe> sorted;
    sorted.reserve(probes_.size());
    for (const auto &[key, probe] : probes_) {
        if (!finite(probe))
            return std::nullopt;
        sorted.push_back(probe);
    }
    std::stable_sort(sorted.begin(), sorted.end(), reportOrder);

    kit::Json list = kit::Json::array();
    for (const Probe &p : sorted)
        list.push_back(p.toJson());
    const kit::Json document{{"probes", list},
                             {"window", {{"width", window.width}, {"height", window.height}}}};
    try {
        return kit::prettyJsonText(document);
    } catch (const std::exception &) {
        return std::nullopt; // a name that is not UTF-8 cannot be encoded
    }
}

void GridProbes::write(const std::string &path, WindowSize window) const
{
    const auto text = report(window);
    if (!text)
        return;
    try {
        kit::PrivateSessionFile::write(*text, path);
    } catch (const std::system_error &) {
        // Not reported: the report is a by-product of the capture.
    }
}

} // namespace app
