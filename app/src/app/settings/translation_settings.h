/*
 * TranslationSettings: the "Window/Translation" page over the terminal record: the remote
 * character set (one of the model's supported encodings), how line-drawing characters are
 * shown and copied, and the width of CJK ambiguous characters.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_options.h"

namespace app {

class TranslationSettings : public SettingsPage {
    Q_OBJECT

public:
    explicit TranslationSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent = nullptr);
};

} // namespace app
