/*
 * FontSettings: the group "Font settings" of the Appearance panel (config/panels/
 * appearance_panel.h): whether the session has a font of its own, the face picked from
 * TerminalFonts::choices() (canvas/terminal_fonts.h), its size, a preview in the resolved font
 * and the warning for a saved face that cannot be used. It writes only the options' font.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_font.h"
#include "kit/records/terminal_options.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace app {

class FontSettings : public QGroupBox, public SettingControl {
    Q_OBJECT

public:
    static constexpr double largestPreviewSize = 24;

    // `defaultSize` stands in for the size while the options hold no font.
    FontSettings(Binding<kit::TerminalOptions> options, double defaultSize, QWidget *parent = nullptr);

    void refresh() override;

    QCheckBox *toggle() const { return toggle_; }
    QComboBox *picker() const { return picker_; }
    QLineEdit *sizeField() const { return size_; }
    QLabel *preview() const { return preview_; }
    QWidget *warning() const { return warning_; }
    QLabel *warningText() const { return warningText_; }

private:
    // The options' font, or while there is none an unnamed one at the default size.
    kit::TerminalFont edited() const;
    void store(const kit::TerminalFont &font);
    void fillPicker(const std::string &stored);
    void commitSize();

    Binding<std::optional<kit::TerminalFont>> font_;
    double defaultSize_;
    QCheckBox *toggle_;
    QWidget *fields_;
    QComboBox *picker_;
    QLineEdit *size_;
    QLabel *preview_;
    QWidget *warning_;
    QLabel *warningText_;
};

} // namespace app
