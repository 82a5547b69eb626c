/*
 * AppearancePanel: the configuration window's "Window/Appearance" category: the cursor group
 * (settings/cursor_settings.h), the session font (settings/font_settings.h) at the application's
 * default size, the text padding in whole points (unclamped; the profile's
 * validation judges it), the sunken edge and hiding the pointer while typing, each a probe of
 * the area "appearance" that the dispatch (panel_dispatch.h) puts around it.
 */
#pragma once

#include "app/settings/page_registry.h"
#include "app/settings/cursor_settings.h"
#include "app/settings/font_settings.h"
#include "app/settings/option_check_box.h"
#include "app/settings/option_number.h"
#include "app/settings/settings_page.h"

namespace app {

class AppearancePanel : public SettingsPage {
    Q_OBJECT

public:
    explicit AppearancePanel(const PanelContext &context, QWidget *parent = nullptr);

    CursorSettings *cursorSettings() const { return cursor_; }
    FontSettings *fontSettings() const { return font_; }
    OptionNumber *textPadding() const { return padding_; }
    OptionCheckBox *sunkenEdge() const { return sunkenEdge_; }
    OptionCheckBox *hideMousePointer() const { return hidePointer_; }

private:
    CursorSettings *cursor_;
    FontSettings *font_;
    OptionNumber *padding_;
    OptionCheckBox *sunkenEdge_;
    OptionCheckBox *hidePointer_;
};

} // namespace app
