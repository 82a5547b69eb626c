/*
 * The imported terminal-settings checks (terminal_settings_import_checks.h): "translation.reg"
 * reviewed and imported over "Already saved", the saved sessions through "translation.json" and
 * the reload probe, then one unlaunched session per imported row fed and read through the engine.
 */
#include "app/verification/windowsimport/terminal_settings_import_checks.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include "kit/text/unicode_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace app::verification {

namespace {

constexpr char unknownPage[] = "DISPOSABLE_UNKNOWN_PAGE";
constexpr char siblingHost[] = "sibling.example.com";
constexpr int f1Key = 101; // the engine's key codes
constexpr int upKey = 1;

// ESC ( 0 selects DEC line drawing for l, q and k (a corner, a line, a corner); ESC ( B goes back.
constexpr std::string_view lineDrawing = "\x1b(0lqk\x1b(B";

struct LiveRow {
    std::string_view session;
    std::string_view encoding;
    std::string_view euroByte;
    std::string_view drawn; // what l, q and k show after the euro sign
    std::string_view keys; // F1, then Up with Control
    std::size_t lines; // 23 rows on the 80 x 24 screen, and the scrollback
};

constexpr std::array<LiveRow, 2> liveRows{{
    {"Western", "CP1252", "\x80", "\u250C\u2500\u2510", "\x1b[11~\x1bOA", 2023},
    {"Latin", "ISO-8859-15", "\xA4", "+-+", "\x1bOP\x1b[1;5A", 23},
}};

kit::ConnectionProfile alreadySaved()
{
    return kit::ConnectionProfile("Already saved", kit::ConnectionKind::ssh, "already-saved.example.com",
                                  2222, "", "", 9600);
}

std::string translationExport()
{
    const std::vector<RegistrySection> sections{
        {sessionSectionPath("Western"),
         {{"HostName", std::string("western.example.com")},
          {"LineCodePage", std::string("Win1252 (Western)")},
          {"FontVTMode", 2u}}},
        {sessionSectionPath("Latin"),
         {{"HostName", std::string("latin.example.com")},
          {"LineCodePage", std::string("ISO-8859-15:1999 (Latin-9, \"euro\")")},
          {"FontVTMode", 3u},
          {"LinuxFunctionKeys", 6u},
          {"ShiftedArrowKeys", 1u},
          {"ScrollbackLines", 0u}}},
        {sessionSectionPath("Unknown"),
         {{"HostName", std::string("unknown.example.com")}, {"LineCodePage", std::string(unknownPage)}}},
        {sessionSectionPath("Sibling"), {{"HostName", std::string(siblingHost)}}},
        {sessionSectionPath("BadMode"),
         {{"HostName", std::string("badmode.example.com")},
          {"FontVTMode", DwordText{"DISPOSABLE_INVALID_DIGITS"}}}},
    };
    return registryExport(sections, {.finalLineFeed = false});
}

bool someNotice(const SessionImportPreview &preview, std::string_view session,
                const std::function<bool(const std::string &)> &says)
{
    return std::ranges::any_of(preview.notices, [&](const kit::WindowsImportNotice &notice) {
        return notice.session == session && says(notice.message);
    });
}

bool reviewHolds(const SessionImportPreview &preview)
{
    std::vector<std::string> names;
    for (const kit::ConnectionProfile &profile : preview.archive.profiles())
        names.push_back(profile.name);
    return names == std::vector<std::string>{"Western", "Latin", "Sibling"} && preview.skippedCount == 2 &&
           someNotice(preview, "BadMode",
                      [](const std::string &message) {
                          return message == "Session skipped: FontVTMode has an unsupported type or value.";
                      }) &&
           someNotice(preview, "Unknown",
                      [](const std::string &message) {
                          return message.find("LineCodePage") != std::string::npos;
                      }) &&
           !reportLeaks(reviewReport(preview.notices), unknownPage);
}

bool applyHolds(const Profiles &saved, const kit::ConnectionProfile &seeded)
{
    const kit::ConnectionProfile *sibling = firstNamed(saved, "Sibling");
    return std::ranges::find(saved, seeded) != saved.end() && sibling && sibling->host == siblingHost &&
           sibling->terminalOptions().remoteEncoding == "UTF-8";
}

// The review the preview of `file` left open; throws `missing` when there is none.
Task<SessionImportPreview> reviewOf(AppModel &model, std::filesystem::path file, bool requestSerialMapping,
                                    std::string missing)
{
    Task<> previewing = model.previewImportSessions(std::move(file), kit::WindowsSessionEncoding::utf8, {},
                                                    requestSerialMapping, false);
    co_await previewing;
    const std::optional<SessionImportPreview> &review = model.importPreview();
    require(review.has_value(), missing);
    co_return *review;
}

std::size_t nonEmptyLineCount(std::string_view text)
{
    const std::vector<std::string_view> lines = kit::text::splitAtNewlines(text);
    return std::size_t(std::ranges::count_if(lines, [](std::string_view line) { return !line.empty(); }));
}

void checkLiveRow(const Profiles &saved, const LiveRow &row, const Check &check)
{
    const kit::ConnectionProfile *profile = firstNamed(saved, row.session);
    require(profile, "Imported fixture profile missing");
    const kit::TerminalOptions options = profile->terminalOptions();
    TerminalSession session(options);
    const std::string name(row.session);

    session.feed(row.euroByte);
    session.feed(lineDrawing);
    check(options.remoteEncoding == row.encoding &&
              engineText(session).find("\u20AC" + std::string(row.drawn)) != std::string::npos,
          "Imported " + std::string(row.encoding) +
              " renders its euro byte and saved VT100 line drawing in the native terminal");

    const std::string keys =
        session.specialKeyBytes(f1Key, Qt::NoModifier) + session.specialKeyBytes(upKey, Qt::ControlModifier);
    check(keys == row.keys, name + " emits the imported F1 and Ctrl-Up sequences");

    std::string lines;
    for (int line = 0; line < 2100; ++line)
        lines += "x\r\n";
    session.feed(lines);
    check(nonEmptyLineCount(engineText(session)) == row.lines,
          name + " enforces its imported scrollback limit");
}

} // namespace

Task<> terminalSettingsImportChecks(AppModel &model, const Check &check)
{
    const kit::ConnectionProfile seeded = alreadySaved();
    model.persistConnections({seeded});
    const std::filesystem::path registry = model.dataFolder() / "translation.reg";
    writeRegistryExport(registry, translationExport());

    Task<SessionImportPreview> reviewing = reviewOf(model, registry, true, "Missing translation review");
    const SessionImportPreview review = co_await reviewing;
    check(reviewHolds(review), "Registry review keeps supported siblings and reports the rejected encoding "
                               "and line drawing fields");
    model.importSessions(review.archive, kit::SessionImportPolicy::replaceExisting, nullptr);
    check(applyHolds(model.connections(), seeded),
          "Registry apply preserves an existing profile and imports an unaffected sibling using UTF-8");

    const Profiles exported = model.connections();
    const std::filesystem::path archive = model.dataFolder() / "translation.json";
    kit::SessionArchive(exported).write(archive);
    model.persistConnections({});
    Task<SessionImportPreview> rereading = reviewOf(model, archive, false, "Missing archive review");
    const SessionImportPreview native = co_await rereading;
    model.importSessions(native.archive, kit::SessionImportPolicy::replaceExisting, nullptr);
    check(native.archive.profiles() == exported && reloadStoredSessions().connections == model.connections(),
          "Exported terminal settings and sibling sessions survive native file import and reload");

    for (const LiveRow &row : liveRows)
        checkLiveRow(model.connections(), row, check);
}

} // namespace app::verification
