/*
 * The dispatch rows of the selection, copy, translation and colour pages.
 */
#include "app/settings/window_option_pages.h"

#include "app/settings/colour_settings.h"
#include "app/settings/copy_settings.h"
#include "app/settings/selection_settings.h"
#include "app/settings/translation_settings.h"

namespace app {

namespace {

// A page over the terminal options that follows the draft.
template <typename Page>
PageBuilder terminalPage()
{
    return [](const PanelContext &c) {
        auto *page = new Page(c.terminalOptions);
        page->followDraft(c.configuration);
        return static_cast<QWidget *>(page);
    };
}

} // namespace

void addWindowOptionPages(PageBuilders &pages)
{
    using P = ConfigurationPage;
    pages[P::selection] = terminalPage<SelectionSettings>();
    pages[P::copy] = terminalPage<CopySettings>();
    pages[P::translation] = terminalPage<TranslationSettings>();
    pages[P::colours] = terminalPage<ColourSettings>();
}

} // namespace app
