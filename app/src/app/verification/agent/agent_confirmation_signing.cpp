/*
 * The first phases of "agent-confirmation": a key loaded without confirmation signs without a
 * sheet; reloaded with it, the agent keeps the key under its own comment and, with the file
 * moved away, asks each signature on a sheet whose Return denies and which names the key's
 * fingerprint: Deny fails, Allow Once signs once (verified without the agent), the next is asked
 * again. Then no window means refusal, unsafe request names are rejected, and a request that is
 * a symbolic link to the key file is refused without being read.
 */
#include "app/agent/managed_agent.h"
#include "app/application/app_model.h"
#include "app/verification/agent/agent_confirmation_frame.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/agent/agent_protocol.h"
#include "kit/files/posix_file.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace app::verification {

namespace {

namespace fs = std::filesystem;

constexpr char signedText[] = "Private confirmation signature \u03c0\n";
constexpr char agentComment[] = "Kestrune confirmation key";

constexpr char unconstrainedPrompted[] = "Unconstrained key unexpectedly prompted";
constexpr char reloadChanged[] = "Confirming reload changed identity or failed";
constexpr char policyChanged[] = "Confirmation button/default policy changed";
constexpr char noFingerprint[] = "Confirmation did not display the requesting fingerprint";
constexpr char deniedSigned[] = "Denied signature succeeded";
constexpr char allowPersisted[] = "Allow Once persisted";
constexpr char missingUiOpen[] = "Missing UI did not fail closed";
constexpr char unsafeAccepted[] = "Unsafe confirmation filename accepted";
constexpr char symlinkOpen[] = "Symlink request did not fail closed";

const std::array<std::string, 3> unsafeNames{
    "../confirm-" + std::string(32, 'a') + ".request",
    "confirm-short.request",
    "confirm-" + std::string(32, 'G') + ".request",
};

// Return reaches Deny and nothing reaches Allow Once: no shortcut, never default, no focus that
// would make it the default.
bool keepsDenyDefault(const PromptSheet &sheet)
{
    const std::vector<QPushButton *> &buttons = sheet.buttons();
    std::vector<QString> titles;
    for (const QPushButton *button : buttons)
        titles.push_back(button->text());
    if (titles != std::vector<QString>{"Deny", "Allow Once"})
        return false;
    const QPushButton &allow = *buttons[allowOnceButton];
    return buttons[denyButton]->isDefault() && !allow.isDefault() && allow.shortcut().isEmpty() &&
           (allow.focusPolicy() == Qt::NoFocus || !allow.autoDefault());
}

// The sheet's accessory shows the fingerprint in one of its text views.
bool showsFingerprint(const PromptSheet &sheet, const kit::AgentIdentity &identity)
{
    QWidget *accessory = sheet.accessory();
    if (!accessory)
        return false;
    QList<QPlainTextEdit *> views = accessory->findChildren<QPlainTextEdit *>();
    if (auto *own = qobject_cast<QPlainTextEdit *>(accessory))
        views.prepend(own);
    const QString fingerprint = QString::fromStdString(identity.fingerprint());
    return std::ranges::any_of(
        views, [&](const QPlainTextEdit *view) { return view->toPlainText().contains(fingerprint); });
}

Task<> loadBothConfirming(ConfirmationRun &run)
{
    run.agent.selectSources({run.first, run.second});
    run.agent.setConfirmEachUse(true);
    Task<> loading = loadSelection(run.agent, confirmationKeyPassphrase);
    co_await loading;
}

// A signature with the reloaded key, answered by the sheet's button; whether it came through.
Task<bool> answeredSigning(ConfirmationRun &run, QPointer<PromptSheet> &previous, std::size_t button)
{
    Task<std::string> signing = signMessage(run);
    Task<QPointer<PromptSheet>> prompt = confirmationPrompt(run.agent, previous);
    previous = co_await prompt;
    pressSheetButton(*previous, button);
    Task<bool> outcome = signingSucceeded(std::move(signing));
    co_return co_await outcome;
}

Task<> askEachSignature(ConfirmationRun &run)
{
    const fs::path unavailable = run.dataFolder / "unavailable.qkf";
    moveWithoutReplacing(run.first, unavailable);

    Task<std::string> first = signMessage(run);
    Task<QPointer<PromptSheet>> prompt = confirmationPrompt(run.agent);
    QPointer<PromptSheet> sheet = co_await prompt;
    require(keepsDenyDefault(*sheet), policyChanged);
    require(showsFingerprint(*sheet, *run.loaded), noFingerprint);
    kit::posix::createFolders(run.directory);
    Task<> captured =
        captureAppearancePair(agentWindow(run.model), run.directory, "agent-confirmation-sheet");
    co_await captured;
    require(sheet, policyChanged);
    pressSheetButton(*sheet, denyButton);
    Task<bool> denied = signingSucceeded(std::move(first));
    require(!co_await denied, deniedSigned);

    Task<std::string> second = signMessage(run);
    Task<QPointer<PromptSheet>> again = confirmationPrompt(run.agent, sheet);
    sheet = co_await again;
    pressSheetButton(*sheet, allowOnceButton);
    const std::string signature = co_await second;
    const fs::path signatureFile = run.dataFolder / "signature";
    writeNewFile(signatureFile, signature);
    Task<std::string> verified = verifyWithoutAgent(run.dataFolder / "allowed", signatureFile, run.message);
    co_await verified;

    Task<bool> third = answeredSigning(run, sheet, denyButton);
    require(!co_await third, allowPersisted);
    moveWithoutReplacing(unavailable, run.first);
}

} // namespace

Task<> signingPhase(ConfirmationRun &run, bool remaining)
{
    run.generatedBytes = readKeyFiles({run.first, run.second});
    Task<kit::AgentIdentity> loading = loadOnlyKey(run.agent, run.first, confirmationKeyPassphrase);
    run.loaded = co_await loading;
    run.signer = run.dataFolder / "confirmation-signer.pub";
    writeSignerFiles(run.loaded->authorizedKey(), run.signer, run.dataFolder / "allowed");
    run.message = signedText;
    if (remaining) {
        Task<> both = loadBothConfirming(run);
        co_await both;
        co_return;
    }

    Task<std::string> unconstrained = signMessage(run);
    co_await unconstrained;
    require(!confirmationShown(run.agent), unconstrainedPrompted);

    run.agent.setConfirmEachUse(true);
    Task<> reloading = loadSelection(run.agent, confirmationKeyPassphrase);
    co_await reloading;
    const std::vector<kit::AgentIdentity> &listed = run.agent.identities();
    require(listed.size() == 1 && listed.front().blob() == run.loaded->blob() &&
                listed.front().comment() == agentComment &&
                messageSays(run.agent, "Confirmation is required"),
            reloadChanged);

    Task<> asked = askEachSignature(run);
    co_await asked;
    printLine(
        "PASS default-off signing; confirming reload preserves identity; long source comment normalized only "
        "in agent; Deny/Allow Once/repeat signatures after source move; independent signature verification");
}

Task<> unsafeRequestsPhase(ConfirmationRun &run)
{
    std::function<QWidget *()> window = std::exchange(run.agent.confirmationWindow, nullptr);
    Task<std::string> signing = signMessage(run);
    Task<bool> unattended = signingSucceeded(std::move(signing));
    const bool signedAnyway = co_await unattended;
    run.agent.confirmationWindow = std::move(window);
    require(!signedAnyway && !confirmationShown(run.agent), missingUiOpen);

    for (const std::string &name : unsafeNames)
        require(!kit::AgentProtocol::isConfirmationRequestName(name), unsafeAccepted);

    const fs::path request = run.agentFolder / ("confirm-" + std::string(32, 'a') + ".request");
    fs::create_symlink(run.first, request);
    Task<> refused = requireRefusedUnseen(run.agent, request, symlinkOpen);
    co_await refused;
    fs::remove(request);
    fs::remove(replyOf(request));
    printLine("PASS unavailable UI and symlink/malformed request names refuse without displaying or reading "
              "private content");
}

} // namespace app::verification
