/*
 * The noted configuration window and its comparison (configuration_frame.h).
 */
#include "app/verification/core/configuration_frame.h"

#include "app/application/app_model.h"

#include <QWidget>

namespace app::verification {

namespace {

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

} // namespace app::verification
