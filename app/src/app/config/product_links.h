/*
 * The product's web pages that the application opens: the help page of the
 * configuration window's Help button and of the Help menu, and the support page.
 */
#pragma once

#include <QUrl>

namespace app {

// The "/help/" page of the product web site.
QUrl productHelpPage();
// The site's root with the query "support=1".
QUrl productSupportPage();

} // namespace app
