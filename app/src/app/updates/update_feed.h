/*
 * The update feed as data: which configured feed address counts as usable, the small JSON
 * document the feed serves, and the comparison of dotted version numbers. FeedUpdater fetches
 * the document; AppUpdates decides with configuredFeed whether update checks exist at all.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace app {

// The build's feed address when it is text naming an https URL with a host, else nothing.
std::optional<QUrl> configuredFeed(const QVariant &value);

// What the feed announces: the newest version and the page that offers it.
struct FeedRelease {
    QString version;
    QUrl page;
};

// {"version": "1.2.3", "url": "https://..."}; anything else, or a page that is not https, is refused.
std::optional<FeedRelease> parseFeed(const QByteArray &document);

// The longest version text read: far above any real one.
inline constexpr qsizetype versionLengthLimit = 256;

// Dotted decimal versions, a missing component counting as 0; nothing when either is malformed
// or longer than versionLengthLimit.
std::optional<int> compareVersions(const QString &left, const QString &right);

} // namespace app
