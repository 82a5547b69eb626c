/*
 * The self-test suite table as data (selftest_suites.h). Keys are compared in this order; they
 * are distinct, so the order never decides which suite runs.
 */
#include "app/verification/core/selftest_suites.h"

#include "app/verification/core/run_output.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/updates_suite.h"

#include <array>

namespace app::verification {

namespace {

constexpr std::nullopt_t none = std::nullopt;

Task<> updateIsolation(AppModel &model, bool)
{
    updateIsolationSelftest(model);
    co_return;
}

// "agent-quit" and "ssh-failures" belong to the managed-agent and SSH-authentication
// scenarios, which this program knows only by name: they answer "not implemented" for good.
const std::array<SelftestSuite, 44> suites{{
    {"updates", "updateIsolationSelftest", none, updateIsolation},
    {"composition-rendering", "compositionRenderingSelftest", none, compositionRenderingSelftest},
    {"backpressure", "backpressureSelftest", none, backpressureSelftest},
    {"host-keys", "hostKeySelftest", none, hostKeySelftest},
    {"authentication", "authenticationSelftest", none, authenticationSelftest},
    {"algorithm-warnings", "algorithmWarningSelftest", none, algorithmWarningSelftest},
    {"algorithm-audit", "algorithmWarningAudit", none, algorithmWarningAudit},
    {"forwarding-both", "bothForwardingSelftest", none, bothForwardingSelftest},
    {"gateway-forwarding", "gatewayForwardingSelftest", none, gatewayForwardingSelftest},
    {"literal-transfer-names", "literalTransferNamesSelftest", none, literalTransferNamesSelftest},
    {"agent-crash", "managedAgentCrashSelftest", none, managedAgentCrashSelftest},
    {"agent-quit", "managedAgentQuitSelftest", none},
    {"printing", "printingSelftest", none, printingSelftest},
    {"windows-import", "windowsImportSelftest", none, windowsImportSelftest},
    {"application-resize", "applicationResizeSelftest", {{"pixels", false}}, applicationResizeSelftest},
    {"application-pixel-resize", "applicationResizeSelftest", {{"pixels", true}}, applicationResizeSelftest},
    {"window-geometry", "windowGeometrySelftest", none, windowGeometrySelftest},
    {"scroll-after-apply", "scrollAfterApplySelftest", none, scrollAfterApplySelftest},
    {"text-padding", "textPaddingSelftest", none, textPaddingSelftest},
    {"title-queries", "titleQuerySelftest", none, titleQuerySelftest},
    {"rendering", "renderingSelftest", none, renderingSelftest},
    {"performance", "performanceSelftest", none, performanceSelftest},
    {"transport-preferences", "transportPreferencesSelftest", none, transportPreferencesSelftest},
    {"ssh-failures", "sshFailureSelftest", none},
    {"network-loss", "networkLossSelftest", {{"stall", false}}, networkLossSelftest},
    {"network-stall", "networkLossSelftest", {{"stall", true}}, networkLossSelftest},
    {"saved-sessions", "savedSessionsSelftest", none, savedSessionsSelftest},
    {"canonical-connections", "canonicalConnectionSelftest", none, canonicalConnectionSelftest},
    {"connection-options", "connectionOptionsSelftest", none, connectionOptionsSelftest},
    {"protocols", "protocolSelftest", none, protocolSelftest},
    {"session-archive", "sessionArchiveSelftest", none, sessionArchiveSelftest},
    {"terminal-input", "terminalInputSelftest", none, terminalInputSelftest},
    {"clipboard-shortcuts", "clipboardShortcutChecks", {{"insertMode", false}}, clipboardShortcutChecks},
    {"insert-shortcuts", "clipboardShortcutChecks", {{"insertMode", true}}, clipboardShortcutChecks},
    {"left-scrollbar-history", "leftScrollbarHistoryChecks", none, leftScrollbarHistoryChecks},
    {"left-scrollbar", "leftScrollbarChecks", none, leftScrollbarChecks},
    {"full-screen-scrollbar", "fullScreenScrollbarChecks", none, fullScreenScrollbarChecks},
    {"dock-bell", "dockBellChecks", none, dockBellChecks},
    {"window-level", "windowLevelChecks", none, windowLevelChecks},
    {"mouse-pointer-lifecycle", "mousePointerLifecycleChecks", none, mousePointerLifecycleChecks},
    {"mouse-pointer", "mousePointerChecks", none, mousePointerChecks},
    {"mouse-presets", "mousePresetExtraChecks", none, mousePresetExtraChecks},
    {"named-lifetime", "namedClipboardLifetimeChecks", none, namedClipboardLifetimeChecks},
    {"live-logging", "liveLoggingSelftest", none, liveLoggingSelftest},
}};

const SelftestSuite fallback{"default self-test", "selftest", none, selftest};

} // namespace

std::span<const SelftestSuite> selftestSuites() { return suites; }

const SelftestSuite &defaultSelftest() { return fallback; }

const SelftestSuite &selftestSuiteFor(const std::optional<std::string> &value)
{
    if (value)
        for (const SelftestSuite &suite : suites)
            if (suite.key == *value)
                return suite;
    return fallback;
}

Task<> runSelftestSuite(AppModel &model, const std::optional<std::string> &value)
{
    const SelftestSuite &suite = selftestSuiteFor(value);
    if (!suite.run)
        endNotImplemented(suite.key);
    co_await suite.run(model, suite.argument ? suite.argument->value : false);
}

} // namespace app::verification
