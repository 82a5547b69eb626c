/*
 * The noted configuration window and its comparison (configuration_frame.h).
 */
#include "app/verification/core/configuration_frame.h"

#include "app/application/app_model.h"
#include "app/layout/grid_probes.h"

#include <QWidget>

namespace app::verification {

namespace {

constexpr double configurationAreaWidth = 556;
constexpr double configurationAreaHeight = 568;

std::optional<QRect> configurationFrameNow(const AppModel &model)
{
    const QWidget *window = model.configurationWindow();
    return window ? std::optional<QRect>(window->frameGeometry()) : std::nullopt;
}

} // namespace

ConfigurationFrame ConfigurationFrame::of(const AppModel &model)
{
    ConfigurationFrame noted;
    noted.frame_ = configurationFrameNow(model);
    return noted;
}

bool ConfigurationFrame::unchanged(const AppModel &model) const
{
    return configurationFrameNow(model) == frame_;
}

bool configurationAreaFixed()
{
    const auto &probes = GridProbes::shared().probes();
    const auto area = probes.find(GridProbes::registryKey(GridKind::area, "configuration"));
    return area != probes.end() && area->second.width == configurationAreaWidth &&
           area->second.height == configurationAreaHeight;
}

} // namespace app::verification
