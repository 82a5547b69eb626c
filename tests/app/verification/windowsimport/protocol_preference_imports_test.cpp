/*
 * The Rlogin and Telnet preference imports' exports as the scenarios write them: their exact
 * sizes, and what the importer makes of the mixed ones: the imported session's preferences, the
 * Default Settings dormant for SSH and in the protocol's transport line once it is selected; the
 * invalid-only exports refused whole.
 */
#include "app/verification/windowsimport/protocol_preference_imports.h"

#include "kit/base/profile_error.h"
#include "kit/records/session_archive.h"
#include "kit/windows/windows_session_import.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using app::verification::ProtocolPreferenceImport;
using app::verification::rloginPreferenceImport;
using app::verification::telnetPreferenceImport;

struct ExportCase {
    const char *label;
    const ProtocolPreferenceImport &row;
    std::size_t mixedBytes;
    std::size_t invalidOnlyBytes;
};

const ExportCase cases[] = {
    {"Rlogin", rloginPreferenceImport, 567, 192},
    {"Telnet", telnetPreferenceImport, 554, 180},
};

kit::WindowsSessionImport decoded(const std::string &bytes)
{
    return kit::WindowsSessionImport::decode(bytes, kit::WindowsSessionEncoding::utf8);
}

kit::ConnectionProfile named(const kit::WindowsSessionImport &imported, std::string_view name)
{
    const auto &profiles = imported.archive.profiles();
    const auto found = std::ranges::find(profiles, name, &kit::ConnectionProfile::name);
    if (found == profiles.end())
        throw std::runtime_error("no session " + std::string(name));
    return *found;
}

std::optional<std::string> transportLine(const kit::ConnectionProfile &profile, kit::ConnectionKind kind)
{
    return profile.connectionOptions().transportOverrides(kind).encodedValue();
}

TEST(ProtocolPreferenceImportsTest, ExportsHaveTheirExactSizesAndEndWithoutALineFeed)
{
    for (const ExportCase &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string mixed = c.row.mixedExport();
        const std::string invalidOnly = c.row.invalidOnlyExport();
        EXPECT_EQ(mixed.size(), c.mixedBytes);
        EXPECT_EQ(invalidOnly.size(), c.invalidOnlyBytes);
        EXPECT_FALSE(mixed.ends_with('\n'));
        EXPECT_FALSE(invalidOnly.ends_with('\n'));
    }
}

TEST(ProtocolPreferenceImportsTest, MixedExportGivesWhatEachScenarioChecks)
{
    for (const ExportCase &c : cases) {
        SCOPED_TRACE(c.label);
        const kit::WindowsSessionImport imported = decoded(c.row.mixedExport());
        EXPECT_EQ(imported.archive.profiles().size(), 2u);
        if (c.row.skippedCount) {
            EXPECT_EQ(imported.skippedCount, *c.row.skippedCount);
        }
        EXPECT_TRUE(c.row.importedHolds(named(imported, c.row.sessionName)));

        kit::ConnectionProfile defaults = named(imported, kit::SessionArchive::defaultSettingsName);
        EXPECT_EQ(defaults.kind, kit::ConnectionKind::ssh);
        EXPECT_TRUE(c.row.dormantHolds(defaults));
        EXPECT_EQ(transportLine(defaults, kit::ConnectionKind::ssh), std::nullopt);
        defaults.selectProtocol(c.row.kind);
        const std::optional<std::string> line = transportLine(defaults, c.row.kind);
        EXPECT_TRUE(line && c.row.activatedHolds(*line)) << line.value_or("no line");
    }
}

TEST(ProtocolPreferenceImportsTest, InvalidOnlyExportsAreRefused)
{
    for (const ExportCase &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(decoded(c.row.invalidOnlyExport()), kit::ProfileError);
    }
}

} // namespace
