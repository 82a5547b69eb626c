/*
 * The snapshot suite table as data (snapshot_suites.h), in its fixed order, beginning with
 * "updates". Every key appears in exactly one test, so the order never decides the target.
 */
#include "app/verification/core/snapshot_suites.h"

#include "app/verification/core/run_output.h"
#include "app/verification/core/suite_entries.h"

#include <cstdlib>

namespace app::verification {

namespace {

constexpr std::nullopt_t none = std::nullopt;

// The managed-agent and SSH-authentication targets ("managed-agent", "public-export",
// "qkf-versions", "rsa-strength", "ssh-failures", "ssh-session", "user-certificate" and the
// two managed-agent interface keys) are known to this program only by name: they answer
// "not implemented" for good.
const std::vector<SnapshotTest> &table()
{
    static const std::vector<SnapshotTest> tests{
        {{"updates"}, "updatesSnapshots", none, updatesSnapshots},
        {{"host-key-trust-result-layout"},
         "hostKeyTrustResultLayoutSnapshots",
         none,
         hostKeyTrustResultLayoutSnapshots},
        {{"branding"}, "brandingSnapshots", none, brandingSnapshots},
        {{"configuration-layout"}, "configurationLayoutSnapshots", none, configurationLayoutSnapshots},
        {{"event-log"}, "eventLogSnapshots", none, eventLogSnapshots},
        {{"agent-certificate"}, "agentCertificateSnapshots", none, agentCertificateSnapshots},
        {{"agent-confirmation"}, "agentConfirmationSnapshots", none, agentConfirmationSnapshots},
        {{"agent-exit"}, "agentExitSnapshots", none, agentExitSnapshots},
        {{"agent-expiry"}, "agentExpirySnapshots", none, agentExpirySnapshots},
        {{"agent-forwarding"}, "agentForwardingSnapshots", none, agentForwardingSnapshots},
        {{"agent-forwarding-layout"}, "agentForwardingSnapshots", none, agentForwardingSnapshots},
        {{"agent-key-set"}, "agentKeySetSnapshots", none, agentKeySetSnapshots},
        {{"agent-lifetime"}, "agentLifetimeSnapshots", none, agentLifetimeSnapshots},
        {{"agent-public-export"}, "agentPublicExportSnapshots", none, agentPublicExportSnapshots},
        {{"agent-until-stop"}, "agentUntilStopSnapshots", none, agentUntilStopSnapshots},
        {{"ecdsa-curves"}, "ecdsaCurveSnapshots", none, ecdsaCurveSnapshots},
        {{"key-comments"}, "keyCommentSnapshots", none, keyCommentSnapshots},
        {{"key-conversion"}, "keyConversionSnapshots", none, keyConversionSnapshots},
        {{"key-conversion-ui"}, "keyConversionSnapshots", none, keyConversionSnapshots},
        {{"keys"}, "keyManagerSnapshots", none, keyManagerSnapshots},
        {{"managed-agent"}, "managedAgentSnapshots", none},
        {{"managed-agent-ui"}, "managedAgentUISnapshots", none},
        {{"managed-agent-layout"}, "managedAgentUISnapshots", none},
        {{"public-export"}, "publicExportSnapshots", none},
        {{"qkf-versions"}, "qkfVersionSnapshots", none},
        {{"rsa-strength"}, "rsaStrengthSnapshots", none},
        {{"ssh-failures"}, "sshFailureSnapshots", none},
        {{"ssh-session"}, "sshSessionSnapshots", none},
        {{"user-certificate"}, "userCertificateSnapshots", none},
        {{"host-keys"}, "hostKeySnapshots", none, hostKeySnapshots},
        {{"canonical-endpoints"}, "hostKeySnapshots", none, hostKeySnapshots},
        {{"host-key-order"}, "hostKeyOrderSnapshots", none, hostKeyOrderSnapshots},
        {{"host-key-order-layout"}, "hostKeyOrderSnapshots", none, hostKeyOrderSnapshots},
        {{"host-key-order-remaining"}, "hostKeyOrderSnapshots", none, hostKeyOrderSnapshots},
        {{"hostkey-pins"}, "hostKeyPinSnapshots", none, hostKeyPinSnapshots},
        {{"windows-host-key-cache", "windows-host-key-cache-layout"},
         "hostKeyCacheImportSnapshots",
         none,
         hostKeyCacheImportSnapshots},
        {{"prefer-known", "prefer-known-layout", "windows-prefer-known", "windows-prefer-known-layout"},
         "preferKnownHostKeysSnapshots",
         none,
         preferKnownHostKeysSnapshots},
        {{"ssh2-des", "ssh2-des-layout", "windows-ssh2-des", "windows-ssh2-des-layout"},
         "ssh2DESSnapshots",
         none,
         ssh2DESSnapshots},
        {{"algorithm-warnings"}, "algorithmWarningSnapshots", none, algorithmWarningSnapshots},
        {{"cipher-order"}, "cipherOrderSnapshots", none, cipherOrderSnapshots},
        {{"cipher-order-layout"}, "cipherOrderSnapshots", none, cipherOrderSnapshots},
        {{"cipher-order-layout-remaining"}, "cipherOrderSnapshots", none, cipherOrderSnapshots},
        {{"connection-options"}, "connectionOptionsSnapshots", none, connectionOptionsSnapshots},
        {{"kex-order"}, "kexOrderSnapshots", none, kexOrderSnapshots},
        {{"kex-order-visual"}, "kexOrderSnapshots", none, kexOrderSnapshots},
        {{"kex-order-layout"}, "kexOrderSnapshots", none, kexOrderSnapshots},
        {{"authenticated-proxies"}, "authenticatedProxyChecks", none, authenticatedProxyChecks},
        {{"authentication"}, "authenticationSnapshots", none, authenticationSnapshots},
        {{"forwarding"}, "forwardingSnapshots", none, forwardingSnapshots},
        {{"forwarding-both-layout"}, "bothForwardingSnapshots", none, bothForwardingSnapshots},
        {{"protocols"}, "protocolSnapshots", none, protocolSnapshots},
        {{"proxy"}, "proxySnapshots", none, proxySnapshots},
        {{"proxy-ui"}, "proxySnapshots", none, proxySnapshots},
        {{"proxy-exclusions"}, "proxyExclusionSnapshots", none, proxyExclusionSnapshots},
        {{"rlogin-options"}, "rloginOptionSnapshots", none, rloginOptionSnapshots},
        {{"telnet-options"}, "telnetOptionSnapshots", none, telnetOptionSnapshots},
        {{"transport-preferences"}, "transportPreferencesSnapshots", none, transportPreferencesSnapshots},
        {{"manual-rekey"}, "manualRekeySnapshots", none, manualRekeySnapshots},
        {{"manual-rekey-disconnect"}, "manualRekeyDisconnect", none, manualRekeyDisconnect},
        {{"serial-binding"}, "serialBindingSnapshots", none, serialBindingSnapshots},
        {{"serial-break"}, "serialBreakSnapshots", none, serialBreakSnapshots},
        {{"serial-devices"}, "serialDeviceSnapshots", none, serialDeviceSnapshots},
        {{"ssh-rekey"}, "sshRekeySnapshots", none, sshRekeySnapshots},
        {{"batch-downloads"}, "batchDownloadSnapshots", none, batchDownloadSnapshots},
        {{"batch-transfers"}, "batchTransferSnapshots", none, batchTransferSnapshots},
        {{"directory-downloads"}, "directoryDownloadSnapshots", none, directoryDownloadSnapshots},
        {{"download-link-policy"}, "downloadLinkPolicyChecks", none, downloadLinkPolicyChecks},
        {{"existing-downloads"}, "existingFolderDownloadChecks", none, existingFolderDownloadChecks},
        {{"literal-downloads"}, "literalDownloadChecks", none, literalDownloadChecks},
        {{"recursive-transfers"}, "recursiveTransferSnapshots", none, recursiveTransferSnapshots},
        {{"sftp-console"}, "sftpConsoleSnapshots", none, sftpConsoleSnapshots},
        {{"sftp-console-retry"}, "sftpConsoleSnapshots", none, sftpConsoleSnapshots},
        {{"sftp-resume"}, "sftpResumeChecks", none, sftpResumeChecks},
        {{"transfer-retry-errors"}, "transferRetryErrorSnapshots", none, transferRetryErrorSnapshots},
        {{"transfer-times"}, "transferTimeSnapshots", none, transferTimeSnapshots},
        {{"transfers", "transfers-ui", "transfers-auth"}, "transferSnapshots", none, transferSnapshots},
        {{"mixed-downloads"}, "mixedDownloadSnapshots", none, mixedDownloadSnapshots},
        {{"mixed-uploads"}, "mixedUploadSnapshots", none, mixedUploadSnapshots},
        {{"wildcard-downloads"}, "wildcardDownloadSnapshots", none, wildcardDownloadSnapshots},
        {{"wildcard-uploads"}, "wildcardUploadSnapshots", none, wildcardUploadSnapshots},
        {{"application-resize"}, "applicationResizeSnapshots", none, applicationResizeSnapshots},
        {{"dock-bell-ui"}, "dockBellSnapshots", none, dockBellSnapshots},
        {{"duplication"}, "duplicationSnapshots", none, duplicationSnapshots},
        {{"full-screen-scrollbar"}, "fullScreenScrollbarSnapshots", none, fullScreenScrollbarSnapshots},
        {{"backpressure"}, "backpressureSnapshots", none, backpressureSnapshots},
        {{"clipboard-no-action"}, "clipboardNoActionSnapshots", none, clipboardNoActionSnapshots},
        {{"clipboard-shortcuts"},
         "clipboardShortcutChecks",
         {{"insertMode", false}},
         clipboardShortcutChecks},
        {{"insert-shortcuts"}, "clipboardShortcutChecks", {{"insertMode", true}}, clipboardShortcutChecks},
        {{"final-output"}, "finalOutputSnapshots", none, finalOutputSnapshots},
        {{"mouse-pointer-ui"}, "mousePointerSnapshots", none, mousePointerSnapshots},
        {{"mouse-presets"}, "mousePresetSnapshots", none, mousePresetSnapshots},
        {{"mouse-target-extras"}, "mouseTargetExtraSnapshots", none, mouseTargetExtraSnapshots},
        {{"mouse-targets"}, "mouseTargetSnapshots", none, mouseTargetSnapshots},
        {{"named-clipboard"}, "namedClipboardSnapshots", none, namedClipboardSnapshots},
        {{"selection-clipboard"}, "selectionClipboardSnapshots", none, selectionClipboardSnapshots},
        {{"local-mode-extras"}, "localModeExtras", none, localModeExtras},
        {{"local-modes"}, "localModesSnapshots", none, localModesSnapshots},
        {{"terminal-input"}, "terminalInputSnapshots", none, terminalInputSnapshots},
        {{"title-queries"}, "titleQuerySnapshots", none, titleQuerySnapshots},
        {{"left-scrollbar-ui"},
         "leftScrollbarSnapshots",
         {{"includeSettings", true}},
         leftScrollbarSnapshots},
        {{"left-scrollbar-terminal-ui"},
         "leftScrollbarSnapshots",
         {{"includeSettings", false}},
         leftScrollbarSnapshots},
        {{"text-padding"}, "textPaddingSnapshots", none, textPaddingSnapshots},
        {{"window-level-ui"}, "windowLevelSnapshots", none, windowLevelSnapshots},
        {{"live-settings"}, "liveSettingsSnapshots", none, liveSettingsSnapshots},
        {{"multiple-sessions"}, "multipleSessionSnapshots", none, multipleSessionSnapshots},
        {{"restart-failure"}, "restartFailureSnapshots", none, restartFailureSnapshots},
        {{"saved-sessions"}, "savedSessionsSnapshots", none, savedSessionsSnapshots},
        {{"session-archive"}, "sessionArchiveSnapshots", none, sessionArchiveSnapshots},
        {{"live-logging"}, "liveLoggingSnapshots", none, liveLoggingSnapshots},
        {{"printing"}, "printingSnapshots", none, printingSnapshots},
        {{"reset"}, "resetSnapshots", none, resetSnapshots},
        {{"windows-cipher-order"}, "windowsCipherOrderSnapshots", none, windowsCipherOrderSnapshots},
        {{"windows-cipher-order-remaining"},
         "windowsCipherOrderSnapshots",
         none,
         windowsCipherOrderSnapshots},
        {{"windows-cipher-order-layout-remaining"},
         "windowsCipherOrderSnapshots",
         none,
         windowsCipherOrderSnapshots},
        {{"windows-cipher-review"},
         "windowsCipherOrderReviewSnapshots",
         none,
         windowsCipherOrderReviewSnapshots},
        {{"windows-host-key-order"}, "windowsHostKeyOrderSnapshots", none, windowsHostKeyOrderSnapshots},
        {{"windows-host-key-order-remaining"},
         "windowsHostKeyOrderSnapshots",
         none,
         windowsHostKeyOrderSnapshots},
        {{"windows-host-key-order-layout"},
         "windowsHostKeyOrderSnapshots",
         none,
         windowsHostKeyOrderSnapshots},
        {{"windows-host-key-review"},
         "windowsHostKeyOrderReviewSnapshots",
         none,
         windowsHostKeyOrderReviewSnapshots},
        {{"windows-kex"}, "windowsKexSnapshots", none, windowsKexSnapshots},
        {{"windows-kex-remaining"}, "windowsKexSnapshots", none, windowsKexSnapshots},
        {{"windows-kex-review"}, "windowsKexReviewSnapshots", none, windowsKexReviewSnapshots},
        {{"windows-agent-forwarding"},
         "windowsAgentForwardingSnapshots",
         none,
         windowsAgentForwardingSnapshots},
        {{"windows-default-forwarding"},
         "windowsDefaultForwardingSnapshots",
         none,
         windowsDefaultForwardingSnapshots},
        {{"windows-forwarding"}, "windowsForwardingSnapshots", none, windowsForwardingSnapshots},
        {{"windows-import"}, "windowsImportSnapshots", none, windowsImportSnapshots},
        {{"windows-proxy-import"}, "windowsImportSnapshots", none, windowsImportSnapshots},
        {{"windows-prefer-known-review"},
         "windowsPreferKnownReviewSnapshots",
         none,
         windowsPreferKnownReviewSnapshots},
        {{"windows-proxy-exclusions"},
         "windowsProxyExclusionSnapshots",
         none,
         windowsProxyExclusionSnapshots},
        {{"windows-rekey"}, "windowsRekeySnapshots", none, windowsRekeySnapshots},
        {{"windows-rekey-restart"}, "windowsRekeyRestart", none, windowsRekeyRestart},
        {{"windows-rekey-review"}, "windowsRekeyReviewSnapshots", none, windowsRekeyReviewSnapshots},
        {{"windows-rlogin"}, "windowsRloginSnapshots", none, windowsRloginSnapshots},
        {{"windows-serial"}, "windowsSerialSnapshots", none, windowsSerialSnapshots},
        {{"windows-ssh-session"}, "windowsSSHSessionSnapshots", none, windowsSSHSessionSnapshots},
        {{"windows-ssh2-des-review"}, "windowsSSH2DESReviewSnapshots", none, windowsSSH2DESReviewSnapshots},
        {{"windows-telnet"}, "windowsTelnetSnapshots", none, windowsTelnetSnapshots},
        {{"windows-clipboard"}, "windowsClipboardSnapshots", none, windowsClipboardSnapshots},
        {{"windows-mouse"}, "windowsMouseSnapshots", none, windowsMouseSnapshots},
        {{"windows-mousepaste"}, "windowsMousePasteSnapshots", none, windowsMousePasteSnapshots},
    };
    return tests;
}

const SnapshotTest gallery{{"settings gallery"}, "settingsGallerySnapshots", none, settingsGallerySnapshots};

} // namespace

std::span<const SnapshotTest> snapshotTests() { return table(); }

const SnapshotTest &settingsGallery() { return gallery; }

const SnapshotTest &snapshotTestFor(const std::optional<std::string> &value)
{
    if (value)
        for (const SnapshotTest &test : table())
            for (const std::string_view key : test.keys)
                if (key == *value)
                    return test;
    return gallery;
}

std::optional<std::string> snapshotSuiteValue()
{
    if (const char *value = std::getenv("APP_SNAPSHOT_SUITE"))
        return std::string(value);
    return std::nullopt;
}

Task<> snapshots(AppModel &model, const std::string &directory)
{
    const std::optional<std::string> value = snapshotSuiteValue();
    const SnapshotTest &test = snapshotTestFor(value);
    if (!test.run)
        endNotImplemented(&test == &gallery ? test.keys.front() : std::string_view(*value));
    co_await test.run(model, directory, test.argument ? test.argument->value : false);
}

} // namespace app::verification
