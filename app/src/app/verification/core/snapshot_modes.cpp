/*
 * The mode-flag rules of the shared snapshot targets, one row per flag (snapshot_modes.h).
 */
#include "app/verification/core/snapshot_modes.h"

#include <stdexcept>
#include <string>

namespace app::verification {

namespace {

enum class Match { equals, beginsWith, endsWith };

struct ModeFlag {
    std::string_view target;
    std::string_view flag;
    Match match;
    std::string_view text;
};

constexpr ModeFlag flags[] = {
    {"agentForwardingSnapshots", "layoutOnly", Match::equals, "agent-forwarding-layout"},
    {"keyConversionSnapshots", "uiOnly", Match::equals, "key-conversion-ui"},
    {"managedAgentUISnapshots", "layout", Match::equals, "managed-agent-layout"},
    {"hostKeySnapshots", "canonicalEndpoints", Match::equals, "canonical-endpoints"},
    {"hostKeyOrderSnapshots", "remaining", Match::equals, "host-key-order-remaining"},
    {"hostKeyOrderSnapshots", "full", Match::equals, "host-key-order"},
    {"hostKeyOrderSnapshots", "layout", Match::equals, "host-key-order-layout"},
    {"hostKeyCacheImportSnapshots", "layoutOnly", Match::equals, "windows-host-key-cache-layout"},
    {"preferKnownHostKeysSnapshots", "layoutOnly", Match::endsWith, "-layout"},
    {"preferKnownHostKeysSnapshots", "windows", Match::beginsWith, "windows-prefer-known"},
    {"ssh2DESSnapshots", "layoutOnly", Match::endsWith, "-layout"},
    {"ssh2DESSnapshots", "windows", Match::beginsWith, "windows-ssh2-des"},
    {"cipherOrderSnapshots", "full", Match::equals, "cipher-order"},
    {"cipherOrderSnapshots", "layout", Match::beginsWith, "cipher-order-layout"},
    {"cipherOrderSnapshots", "layoutRemaining", Match::equals, "cipher-order-layout-remaining"},
    {"kexOrderSnapshots", "full", Match::equals, "kex-order"},
    {"kexOrderSnapshots", "layout", Match::equals, "kex-order-layout"},
    {"proxySnapshots", "uiOnly", Match::equals, "proxy-ui"},
    // Neither flag: the window-only part ("transfers-ui").
    {"transferSnapshots", "full", Match::equals, "transfers"},
    {"transferSnapshots", "authentication", Match::equals, "transfers-auth"},
    {"sftpConsoleSnapshots", "retry", Match::equals, "sftp-console-retry"},
    {"windowsCipherOrderSnapshots", "remaining", Match::equals, "windows-cipher-order-remaining"},
    {"windowsCipherOrderSnapshots", "full", Match::equals, "windows-cipher-order"},
    {"windowsCipherOrderSnapshots", "layout", Match::beginsWith, "windows-cipher-order-layout"},
    {"windowsCipherOrderSnapshots", "layoutRemaining", Match::equals,
     "windows-cipher-order-layout-remaining"},
    {"windowsHostKeyOrderSnapshots", "remaining", Match::equals, "windows-host-key-order-remaining"},
    {"windowsHostKeyOrderSnapshots", "full", Match::equals, "windows-host-key-order"},
    {"windowsHostKeyOrderSnapshots", "layout", Match::equals, "windows-host-key-order-layout"},
    {"windowsKexSnapshots", "remainingOnly", Match::equals, "windows-kex-remaining"},
    {"windowsImportSnapshots", "proxy", Match::equals, "windows-proxy-import"},
};

bool matches(const ModeFlag &rule, std::string_view value)
{
    switch (rule.match) {
    case Match::equals: return value == rule.text;
    case Match::beginsWith: return value.starts_with(rule.text);
    case Match::endsWith: return value.ends_with(rule.text);
    }
    return false;
}

} // namespace

bool snapshotModeFlag(std::string_view target, std::string_view flag, std::string_view value)
{
    for (const ModeFlag &rule : flags)
        if (rule.target == target && rule.flag == flag)
            return matches(rule, value);
    throw std::logic_error("no mode flag " + std::string(flag) + " of " + std::string(target));
}

} // namespace app::verification
