/*
 * SessionArchive::formatVersion (session_archive.h): the features that each format version
 * introduced, newest first, each checked over all profiles. A profile without terminal options
 * is judged by the defaults; one without connection options or proxy uses no proxy feature.
 */
#include "kit/records/session_archive.h"

#include <algorithm>

namespace kit {

namespace {

const TerminalOptions &terminalOf(const ConnectionProfile &p)
{
    static const TerminalOptions defaults;
    return p.terminal ? *p.terminal : defaults;
}

const ProxyOptions *proxyOf(const ConnectionProfile &p)
{
    return p.connection && p.connection->proxy ? &*p.connection->proxy : nullptr;
}

bool usesResizePolicy(const ConnectionProfile &p, TerminalResizePolicy policy)
{
    return terminalOf(p).resizePolicy == policy;
}

struct VersionFeature {
    int version;
    bool (*usedBy)(const ConnectionProfile &);
};

constexpr VersionFeature features[] = {
    {42, [](const ConnectionProfile &p) { return terminalOf(p).fullScreenOnOptionReturn; }},
    {41, [](const ConnectionProfile &p) { return terminalOf(p).fullScreenScrollbar.has_value(); }},
    {40,
     [](const ConnectionProfile &p) {
         auto *proxy = proxyOf(p);
         return proxy && proxy->jumpPrivateKeyPath.has_value();
     }},
    {39,
     [](const ConnectionProfile &p) {
         auto *proxy = proxyOf(p);
         return proxy && (proxy->method == ProxyMethod::sshJump || proxy->jumpUsername.has_value());
     }},
    {38, [](const ConnectionProfile &p) { return terminalOf(p).sunkenEdge; }},
    {37,
     [](const ConnectionProfile &p) {
         return terminalOf(p).textPadding != TerminalOptions::defaultTextPadding;
     }},
    {36,
     [](const ConnectionProfile &p) { return usesResizePolicy(p, TerminalResizePolicy::scaleFontOnZoom); }},
    {35, [](const ConnectionProfile &p) { return usesResizePolicy(p, TerminalResizePolicy::scaleFont); }},
    {34, [](const ConnectionProfile &p) { return usesResizePolicy(p, TerminalResizePolicy::forbid); }},
    {33, [](const ConnectionProfile &p) { return terminalOf(p).initialDimensions.has_value(); }},
};

} // namespace

int SessionArchive::formatVersion(const std::vector<ConnectionProfile> &profiles)
{
    for (const auto &feature : features)
        if (std::any_of(profiles.begin(), profiles.end(), feature.usedBy))
            return feature.version;
    return baseVersion;
}

} // namespace kit
