/*
 * The product web site's address, in one place.
 */
#include "app/config/product_links.h"

namespace app {

namespace {

constexpr char productSite[] = "https://kestrune.app";

} // namespace

QUrl productHelpPage() { return QUrl(QString::fromLatin1(productSite) + QStringLiteral("/help/")); }

QUrl productSupportPage() { return QUrl(QString::fromLatin1(productSite) + QStringLiteral("/?support=1")); }

} // namespace app
