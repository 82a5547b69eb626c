/*
 * The "key-comments" snapshot suite: the comment chosen in the SSH Keys window reaches what the
 * window makes. A literal comment (a leading hyphen, shell characters, Greek, a backslash, a
 * double quote, two trailing spaces) goes unchanged through an encrypted generation, which
 * clears the secrets; a conversion to OpenSSH with another comment keeps the key and the source;
 * both public exports keep the literal comment; an explicit empty comment removes it where no
 * choice keeps it; 1024 bytes pass while control characters and 1026 bytes are refused with the
 * destination kept; the editor's Cancel and an invalid Apply keep the choice, and a mismatched
 * confirmation never reaches the generator. Six captures: both tabs and the editor sheet.
 */
#include "app/application/app_model.h"
#include "app/keys/key_manager_controller.h"
#include "app/keys/key_tool.h"
#include "app/tasks/task_sleeps.h"
#include "app/tasks/worker_call.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/agent/agent_scenario_frame.h"
#include "app/verification/agent/key_tool_steps.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/files/posix_file.h"

#include <QDialog>

#include <array>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kit::PrivateKeyFormat;
using kit::PublicKeyFormat;

// The passphrase of every throw-away key this scenario makes in the run's folder (31
// characters, 32 UTF-8 bytes), and the two values of the mismatched confirmation (8 and 9).
constexpr std::string_view keyPassphrase = "comment key passphrase \u00e9 4Tq8xZ";
constexpr std::string_view mismatchedPassphrase = "mismatch";
constexpr std::string_view mismatchedConfirmation = "mismatch9";

// 50 UTF-8 bytes, meant to be taken literally by every program on the way.
constexpr std::string_view literalComment =
    "-literal ;$(printf unused) \u03ba\u03bb\u03b5\u03b9\u03b4\u03af \\\"quoted  ";
// 34 UTF-8 bytes.
constexpr std::string_view conversionComment = "Converted \u03ba; $() \"public label\"  ";

constexpr std::array<std::string_view, 4> controlComments{{
    std::string_view("a\nPRIVATE"),
    std::string_view("a\r"),
    std::string_view("a\t"),
    std::string_view("a\0", 2),
}};

constexpr FailurePath commentFailure{false, true};
constexpr BoundedWait operationWait{500, 20ms};
constexpr auto sheetPause = 100ms;

constexpr char missingTool[] = "Missing key comment tool";
constexpr char unfinished[] = "Native comment operation did not finish";
constexpr char generationFailed[] = "Native generation failed to apply literal comment or clear secrets";
constexpr char conversionFailed[] = "Comment conversion changed identity/source or left secrets";
constexpr char privateDisagrees[] = "Private output and cached public comment disagree";
constexpr char exportStripped[] = "Public export stripped literal comment whitespace";
constexpr char emptyKept[] = "Explicit empty comment did not remove the label";
constexpr char absentChanged[] = "Absent override changed the source comment";
constexpr char invalidReplaced[] = "Invalid comment replaced destination";
constexpr char cancelChanged[] = "Comment Cancel changed saved choice";
constexpr char invalidApplyChanged[] = "Invalid native editor changed saved choice";
constexpr char protectionReached[] = "Invalid native protection reached generation";
constexpr char sheetMissing[] = "Key comment editor sheet did not present";

// What the checks off the main thread need.
struct CommentFiles {
    fs::path generator;
    fs::path folder;
    fs::path source;
    std::string generatedLine;
    std::string convertedLine;
};

Task<> finishCommentOperation(const KeyManagerModel &keys)
{
    Task<bool> idle = waitUntilIdle(keys, operationWait);
    require(co_await idle, unfinished);
}

void replaceWith(const fs::path &path, std::string_view bytes)
{
    fs::remove(path);
    writeNewFile(path, bytes);
}

std::string rewriteSource(const CommentFiles &files, const fs::path &destination,
                          const std::optional<std::string> &comment)
{
    return KeyTool::convert(files.generator, files.source, keyPassphrase, keyPassphrase,
                            PrivateKeyFormat::qkf, destination, comment);
}

// Blocking: the private output, both exports, the empty and the absent choice.
void checkKeyTool(const CommentFiles &files)
{
    const std::string decrypted = KeyTool::run(files.generator,
                                               {generatorPath(files.folder / "comment-converted.key"),
                                                "--old-passphrase", "/dev/stdin", "-O", "public-openssh"},
                                               keyPassphrase);
    require(trimLineBreaks(decrypted) == files.convertedLine, privateDisagrees);

    for (const PublicKeyFormat format : {PublicKeyFormat::authorizedKeys, PublicKeyFormat::rfc4716}) {
        const char *name = format == PublicKeyFormat::authorizedKeys ? "public-openssh" : "public";
        const fs::path destination = files.folder / ("comment-" + std::string(name) + ".pub");
        require(exportReadsBack(files.generator, files.generatedLine, format, destination), exportStripped);
    }

    const fs::path removed = files.folder / "removed-comment.qkf";
    const std::string bare = rewriteSource(files, removed, std::string());
    require(lineFields(bare).size() == 2 && KeyTool::publicKey(files.generator, removed) == bare, emptyKept);
    require(rewriteSource(files, files.folder / "preserved-comment.qkf", std::nullopt) == files.generatedLine,
            absentChanged);
}

// Blocking: 1024 bytes accepted; control characters and 1026 bytes refused before anything is
// written.
void checkCommentBounds(const CommentFiles &files)
{
    KeyTool::validateComment(std::string(KeyTool::commentLimit, 'a'));
    std::vector<std::string> invalid(controlComments.begin(), controlComments.end());
    std::string overLimit;
    for (int i = 0; i < 513; ++i)
        overLimit += "\u00e9";
    invalid.push_back(overLimit);
    const fs::path sentinel = files.folder / "invalid-comment.qkf";
    for (const std::string &comment : invalid) {
        replaceWith(sentinel, "PRESERVE");
        const bool refusedComment = refused([&] {
            KeyTool::generate(files.generator, kit::KeyAlgorithm::ed25519, keyPassphrase, sentinel, comment,
                              kit::QKFVersion::current, unusedRsaBits);
        });
        require(refusedComment && readText(sentinel) == "PRESERVE", invalidReplaced);
    }
}

Task<std::string> generateWithLiteral(KeyManagerModel &keys, const fs::path &source)
{
    keys.setCommentOverride(std::string(literalComment));
    keys.setPassphrase(keyPassphrase);
    keys.setConfirmation(keyPassphrase);
    Task<> generating = keys.generate(source);
    Task<> finished = finishCommentOperation(keys);
    co_await finished;
    const std::optional<std::string> &message = keys.message();
    require(keys.publicKey().ends_with(literalComment) && message &&
                containsText(*message, "Private key saved") && keys.passphrase().empty() &&
                keys.confirmation().empty(),
            generationFailed);
    printLine("PASS native encrypted generation uses literal leading-dash/Unicode/shell/quoted comment and "
              "clears secret fields");
    co_return keys.publicKey();
}

Task<std::string> convertWithComment(KeyManagerModel &keys, const CommentFiles &files)
{
    const std::string initial = readText(files.source);
    keys.setCommentOverride(std::string(conversionComment));
    keys.setSource(files.source);
    keys.setOldPassphrase(keyPassphrase);
    keys.setPassphrase(keyPassphrase);
    keys.setConfirmation(keyPassphrase);
    keys.setFormat(PrivateKeyFormat::openssh);
    Task<> converting = keys.convert(files.folder / "comment-converted.key");
    Task<> finished = finishCommentOperation(keys);
    co_await finished;
    require(keys.publicKey().ends_with(conversionComment) &&
                keyFields(files.generatedLine) == keyFields(keys.publicKey()) &&
                keys.oldPassphrase().empty() && keys.passphrase().empty() && keys.confirmation().empty() &&
                readText(files.source) == initial,
            conversionFailed);
    co_return keys.publicKey();
}

// The editor's Cancel and an invalid Apply, then a confirmation that differs.
void checkEditorAndProtection(KeyManagerModel &keys, const fs::path &folder)
{
    const std::optional<std::string> remembered = keys.commentOverride();
    keys.setCommentEditorPresented(true);
    keys.setCommentEditorPresented(false);
    require(keys.commentOverride() == remembered, cancelChanged);
    require(refused([&keys] { keys.setCommentOverride("bad\ncomment"); }) &&
                keys.commentOverride() == remembered,
            invalidApplyChanged);

    const fs::path sentinel = folder / "protection-sentinel.qkf";
    replaceWith(sentinel, "KEEP");
    keys.setPassphrase(mismatchedPassphrase);
    keys.setConfirmation(mismatchedConfirmation);
    Task<> mismatched = keys.generate(sentinel);
    const std::optional<std::string> &message = keys.message();
    require(!keys.busy() && readText(sentinel) == "KEEP" && message && containsText(*message, "confirm"),
            protectionReached);
    keys.clearSecrets();
    keys.setMessage("Comment verification complete. Applies on the next Generate or Convert.");
    printLine(
        "PASS native editor Cancel/invalid Apply preserve choice; mismatched protection does not mutate "
        "destination; no clipboard access");
}

Task<> captureCommentWindows(const KeyManagerController &controller, std::string directory)
{
    KeyManagerModel &keys = controller.model();
    kit::posix::createFolders(directory);
    for (const bool converting : {false, true}) {
        keys.setConverting(converting);
        Task<> captured = captureAppearancePair(&controller.window(), directory,
                                                converting ? "key-convert" : "key-generate");
        co_await captured;
    }
    keys.setCommentEditorPresented(true);
    Task<> pause = sleepFor(sheetPause);
    co_await pause;
    QDialog *sheet = attachedSheet(&controller.window());
    require(sheet != nullptr, sheetMissing);
    Task<> editor = captureAppearancePair(sheet, directory, "key-comment");
    co_await editor;
    keys.setCommentEditorPresented(false);
}

Task<> followComments(AppModel &model, std::string directory)
{
    KeyManagerController &controller = requireKeyManager(model, missingTool);
    KeyManagerModel &keys = controller.model();
    CommentFiles files{
        keys.executable(), model.dataFolder(), model.dataFolder() / "comment-original.qkf", {}, {}};

    Task<std::string> generated = generateWithLiteral(keys, files.source);
    files.generatedLine = co_await generated;
    Task<std::string> converted = convertWithComment(keys, files);
    files.convertedLine = co_await converted;
    Task<> checking = onWorkerThread([files] {
        checkKeyTool(files);
        checkCommentBounds(files);
    });
    co_await checking;
    printLine("PASS converted encrypted private output/public identity agree; explicit empty removes and nil "
              "preserves comment; UTF-8/control bounds preserve destinations");

    checkEditorAndProtection(keys, files.folder);
    Task<> captured = captureCommentWindows(controller, directory);
    co_await captured;
    finishAgentSnapshots(model, directory);
}

} // namespace

Task<> keyCommentSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> run = runAgentScenario(model, commentFailure, followComments(model, directory));
    co_await run;
}

} // namespace app::verification
