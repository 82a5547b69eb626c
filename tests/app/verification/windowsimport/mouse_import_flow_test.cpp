/*
 * The Windows mouse imports' exports as the scenarios write them, through the importer: four
 * sessions and one skipped, exactly four notices of each kind the review counts, so that a fifth
 * explained session or a missing one fails the review; and the invalid-only exports refused.
 */
#include "app/verification/windowsimport/mouse_import_flow.h"

#include "kit/base/profile_error.h"
#include "kit/windows/windows_session_import.h"

#include <gtest/gtest.h>

namespace {

using app::verification::MouseImport;
using app::verification::mousePasteImport;
using app::verification::mousePresetImport;
using app::verification::RegistrySection;

kit::WindowsSessionImport decoded(const std::vector<RegistrySection> &sections)
{
    return kit::WindowsSessionImport::decode(app::verification::mouseImportExport(sections),
                                             kit::WindowsSessionEncoding::utf8);
}

bool reviewHolds(const MouseImport &import, const std::vector<RegistrySection> &sections)
{
    const kit::WindowsSessionImport imported = decoded(sections);
    return import.reviewHolds(imported.archive, imported.notices);
}

TEST(MouseImportFlow, EachExportGivesFourSessionsOneSkippedAndFourExplainedNotices)
{
    const struct {
        const MouseImport *import;
        std::size_t (*count)(const std::vector<kit::WindowsImportNotice> &);
    } rows[] = {
        {&mousePresetImport, app::verification::presetNoticeCount},
        {&mousePasteImport, app::verification::pasteTargetNoticeCount},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.import->exportName));
        const kit::WindowsSessionImport imported = decoded(row.import->sections());
        EXPECT_EQ(imported.archive.profiles().size(), 4u);
        EXPECT_EQ(imported.skippedCount, 1u);
        EXPECT_EQ(row.count(imported.notices), 4u);
        EXPECT_TRUE(row.import->reviewHolds(imported.archive, imported.notices));
        for (const kit::WindowsImportNotice &notice : imported.notices)
            EXPECT_EQ(notice.message.find("PRIVATE_MOUSE_VALUE"), std::string::npos) << notice.message;
        EXPECT_THROW(decoded(row.import->invalidSections()), kit::ProfileError);
    }
}

// The session a scenario row adds or drops: one more explained target, or one fewer.
TEST(MouseImportFlow, AFifthOrAMissingExplainedSessionFailsTheReview)
{
    for (const MouseImport *import : {&mousePresetImport, &mousePasteImport}) {
        SCOPED_TRACE(std::string(import->exportName));
        std::vector<RegistrySection> fifth = import->sections();
        RegistrySection extra = fifth.front();
        extra.path = app::verification::sessionSectionPath("Extra");
        fifth.insert(fifth.begin(), extra);
        EXPECT_FALSE(reviewHolds(*import, fifth));
        std::vector<RegistrySection> missing = import->sections();
        missing.erase(missing.begin());
        EXPECT_FALSE(reviewHolds(*import, missing));
    }
}

const kit::ConnectionProfile &named(const kit::WindowsSessionImport &imported, std::string_view name)
{
    for (const kit::ConnectionProfile &profile : imported.archive.profiles())
        if (profile.name == name)
            return profile;
    throw std::runtime_error("no session " + std::string(name));
}

// What the scenarios' later phases take from the import; Default Settings' omitted preset is the
// Windows default Compromise.
TEST(MouseImportFlow, SessionsCarryTheTargetsAndPresetsTheScenariosExpect)
{
    const kit::WindowsSessionImport targets = decoded(mousePasteImport.sections());
    const kit::WindowsSessionImport presets = decoded(mousePresetImport.sections());
    const struct {
        const char *name;
        kit::MousePasteTarget target;
        kit::MouseButtonPreset preset;
    } cases[] = {
        {"Compromise", kit::MousePasteTarget::system, kit::MouseButtonPreset::compromise},
        {"xterm", kit::MousePasteTarget::selection, kit::MouseButtonPreset::xterm},
        {"Windows", kit::MousePasteTarget::named, kit::MouseButtonPreset::windows},
        {"Default Settings", kit::MousePasteTarget::none, kit::MouseButtonPreset::compromise},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(named(targets, c.name).terminalOptions().mousePasteTarget, c.target);
        EXPECT_EQ(named(presets, c.name).terminalOptions().mouseButtonPreset(), c.preset);
    }
    EXPECT_EQ(named(targets, "Windows").terminalOptions().mousePasteName, "Mouse notes");
    const kit::ConnectionProfile &presetDefaults = named(presets, "Default Settings");
    const kit::ConnectionProfile &targetDefaults = named(targets, "Default Settings");
    EXPECT_TRUE(mousePresetImport.defaultsImported(presetDefaults, presetDefaults));
    EXPECT_TRUE(mousePasteImport.defaultsImported(targetDefaults, targetDefaults));
    EXPECT_FALSE(mousePasteImport.defaultsImported(targetDefaults, named(targets, "Compromise")));
}

} // namespace
