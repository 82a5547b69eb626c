/*
 * The core Windows import checks in the check-group harness, with the built connection helper on
 * the serial fixture, in a whole application: every sentence holds, the delegated groups' included, the group's own ones
 * come last in their order, nothing is thrown and no session is left running. And the fixture
 * export: its shape, each planted value once, the leak prefixes, and the legacy-name form.
 */
#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/windows_import_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using app::verification::windowsImportFixture;

std::size_t occurrences(const std::string &text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(WindowsImportChecks, EverySentenceHoldsAndTheGroupsOwnComeLastInOrder)
{
    // The whole application: the group undoes through the configuration window's registry.
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupInApplication(
        [](app::AppModel &model, const app::verification::Check &check) {
            std::filesystem::create_directories(model.dataFolder());
            return app::verification::windowsImportChecks(model, check);
        },
        std::chrono::minutes(3));
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> own{
        "Registry preview converts supported sessions and reports skipped dependencies without persisting",
        "conversion report names omissions without exposing secret or host-key values",
        "Cancel Registry import preserves storage and the running session",
        "Registry replacement preserves matching identity and persists converted metadata",
        "Registry import preserves Default Settings and decoded Unicode names/protocols",
        "Undo Registry import restores the existing sessions",
        "Redo Registry import preserves the running PTY",
        "Registry import/Undo/Redo retain supported explicit connection preferences",
        "Registry review/import/Undo/Redo retain supported proxy configuration",
        "migrated connection preferences survive portable archive round-trips",
        "unresolved Windows key references fail before opening a connection",
        "malformed Registry input preserves stored sessions",
        "Registry review uses and displays the explicitly selected Windows name encoding",
    };
    const std::vector<std::string> &passes = result.report.passes;
    ASSERT_GT(passes.size(), own.size()); // the delegated groups report first
    EXPECT_EQ(std::vector<std::string>(passes.end() - static_cast<std::ptrdiff_t>(own.size()), passes.end()),
              own);
    EXPECT_EQ(result.running, 0u);
}

TEST(WindowsImportFixture, SixSectionsFollowTheHeaderWithNoGapAndNoFinalLineFeed)
{
    const std::string &text = windowsImportFixture();
    const std::string header = "Windows Registry Editor Version 5.00\n\n[";
    ASSERT_EQ(text.rfind(header, 0), 0u);
    EXPECT_EQ(occurrences(text, "\n["), 6u);
    EXPECT_EQ(occurrences(text, "\n\n"), 1u);
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.find("\"PublicKeyFile\"=\"C:\\\\Keys\\\\fixture.qkf\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"ProxyPort\"=dword:00000438\n"), std::string::npos);
}

TEST(WindowsImportFixture, PlantsEachSecretOnceAndTheLeakChecksSearchTheirRealPrefixes)
{
    const std::string &text = windowsImportFixture();
    EXPECT_EQ(occurrences(text, app::verification::plantedPassword), 1u);
    EXPECT_EQ(occurrences(text, app::verification::plantedHostKey), 1u);
    EXPECT_EQ(app::verification::plantedPassword.substr(0, app::verification::passwordLeakPrefix),
              "THROWAWAY_CONCEAL");
    EXPECT_EQ(app::verification::plantedHostKey.substr(0, app::verification::hostKeyLeakPrefix),
              "GDQJYABRHW_YIYW_CHR");
}

TEST(WindowsImportFixture, LegacyNameExportIsTheFixtureWithTheLegacyEscapeAsUtf16LittleEndian)
{
    std::string expected = windowsImportFixture();
    const std::string utf8Name = "Caf%C3%A9";
    ASSERT_EQ(occurrences(expected, utf8Name), 1u);
    expected.replace(expected.find(utf8Name), utf8Name.size(), "Caf%E9");
    std::string utf16 = "\xFF\xFE";
    for (const char byte : expected) // the text is ASCII throughout
        utf16 += {byte, '\0'};
    EXPECT_EQ(app::verification::legacyNameExport(), utf16);
}

} // namespace
