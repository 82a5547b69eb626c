/*
 * Feed address validation, feed document parsing and version comparison.
 */
#include "app/updates/update_feed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace app {

namespace {

// The scheme is compared as written: QUrl lower-cases it, and "HTTPS://" is not our feed.
bool isHttpsWithHost(const QString &text)
{
    if (!text.startsWith(QStringLiteral("https:")))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host(QUrl::FullyEncoded).isEmpty();
}

std::optional<std::vector<unsigned>> versionParts(const QString &version)
{
    if (version.isEmpty() || version.size() > versionLengthLimit)
        return std::nullopt;
    std::vector<unsigned> parts;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const unsigned value = part.toUInt(&ok);
        if (!ok || part.isEmpty() ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        parts.push_back(value);
    }
    return parts;
}

} // namespace

std::optional<QUrl> configuredFeed(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (!isHttpsWithHost(text))
        return std::nullopt;
    return QUrl(text, QUrl::StrictMode);
}

std::optional<FeedRelease> parseFeed(const QByteArray &document)
{
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject root = json.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    const QJsonValue page = root.value(QStringLiteral("url"));
    if (!version.isString() || !page.isString() || !versionParts(version.toString()))
        return std::nullopt;
    if (!isHttpsWithHost(page.toString()))
        return std::nullopt;
    return FeedRelease{version.toString(), QUrl(page.toString(), QUrl::StrictMode)};
}

std::optional<int> compareVersions(const QString &left, const QString &right)
{
    auto a = versionParts(left);
    auto b = versionParts(right);
    if (!a || !b)
        return std::nullopt;
    const std::size_t length = std::max(a->size(), b->size());
    a->resize(length, 0);
    b->resize(length, 0);
    if (*a == *b)
        return 0;
    return *a < *b ? -1 : 1;
}

} // namespace app
