/*
 * ColourSettings: the "Window/Colours" page over the terminal record: what colours the remote
 * side may use, how bold text shows, and the 22-entry palette, whose selected entry (none when
 * the page is built) is edited as red, green and blue from 0 to 255 into `colours`.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/option_number.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_options.h"

#include <QListWidget>

#include <array>
#include <memory>
#include <optional>

namespace app {

class ColourSettings : public SettingsPage {
    Q_OBJECT

public:
    explicit ColourSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent = nullptr);

    QListWidget *palette() const { return palette_; }

private:
    void showSelected();

    // The palette index being edited; shared with the component fields' bindings.
    std::shared_ptr<std::optional<int>> selected_;
    QListWidget *palette_;
    std::array<OptionNumber *, 3> components_{};
};

} // namespace app
