/*
 * The configuration window as a capture series found it before its first picture: whether it
 * existed and its frame, so that every later capture can require both unchanged; and its fixed
 * content size as its layout probe reports it.
 */
#pragma once

#include <QRect>

#include <optional>

namespace app {
class AppModel;
}

namespace app::verification {

class ConfigurationFrame {
public:
    // The model's configuration window now; absent when there is none.
    static ConfigurationFrame of(const AppModel &model);

    // The window exists exactly when it did and has exactly the noted frame.
    bool unchanged(const AppModel &model) const;

private:
    std::optional<QRect> frame_;
};

// The layout registry holds the configuration window's area probe at exactly 556 x 568, whatever
// page it shows: false when the probe is missing or has another size.
bool configurationAreaFixed();

} // namespace app::verification
