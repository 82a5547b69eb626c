/*
 * WindowSettings: the page of the "Window" category over the terminal record: the size its
 * binding holds, edited in OpeningSizeEditor, the resize policy, and the scrollback.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_dimensions.h"
#include "kit/records/terminal_options.h"

#include <QLabel>

#include <optional>

namespace app {

class WindowSettings : public SettingsPage {
    Q_OBJECT

public:
    using Size = std::optional<kit::TerminalDimensions>;

    // `size` is the draft's opening size or, when `reconfiguring`, the running terminal's.
    WindowSettings(const Binding<kit::TerminalOptions> &options, Binding<Size> size, bool reconfiguring,
                   QWidget *parent = nullptr);

    // Opens the size editor over the size binding, window-modal on this page's window.
    void editSize();

private:
    void showSize();

    Binding<Size> size_;
    bool reconfiguring_;
    QLabel *sizeSummary_ = nullptr;
};

} // namespace app
