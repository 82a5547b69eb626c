/*
 * TerminalSettings: the page of the "Terminal", "Terminal/Bell", "Terminal/Features", "Window"
 * and "Window/Behaviour" categories over the terminal record, one group set per category. The
 * Window section shows the size its binding holds and edits it in OpeningSizeEditor; the
 * local-mode pickers are disabled while a running session is reconfigured, which cannot change
 * them.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/terminal_dimensions.h"
#include "kit/terminal_options.h"

#include <QLabel>

#include <optional>
#include <string>

namespace app {

class TerminalSettings : public SettingsPage {
    Q_OBJECT

public:
    using Size = std::optional<kit::TerminalDimensions>;

    // `size` is the draft's opening size or, when `reconfiguring`, the running terminal's.
    TerminalSettings(const Binding<kit::TerminalOptions> &options, const std::string &category,
                     Binding<Size> size, bool reconfiguring, QWidget *parent = nullptr);

    // Opens the size editor over the size binding, window-modal on this page's window.
    void editSize();

private:
    void addTerminalGroups(const Binding<kit::TerminalOptions> &options);
    void addBellGroups(const Binding<kit::TerminalOptions> &options);
    void addFeatureGroup(const Binding<kit::TerminalOptions> &options);
    void addWindowGroups(const Binding<kit::TerminalOptions> &options);
    void addBehaviourGroup(const Binding<kit::TerminalOptions> &options);
    void showSize();

    Binding<Size> size_;
    bool reconfiguring_;
    QLabel *sizeSummary_ = nullptr;
};

} // namespace app
