/*
 * The shared migration-review steps: the seeded session replaces every saved one and is what a
 * reload reads back, the reload probe's draft is the stored Default Settings entry, the report and
 * its leak search, the sessions-file round trip, and the configuration window's undo registry.
 */
#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include "app/config/content_view.h"
#include "app/shell/kestrune_app.h"
#include "app/verification/core/migration_review.h"

#include "kit/base/profile_error.h"
#include "kit/records/session_archive.h"

#include <gtest/gtest.h>

namespace {

using namespace app::verification;

class MigrationReviewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    app_test::ModelEnvironment world;
};

TEST_F(MigrationReviewTest, TheSeededSessionReplacesEverySavedOneAndIsWhatAReloadReads)
{
    app_test::writeSessions(world.connectionsFile(),
                            {app_test::sshProfile("Old", "old.example.org"), app_test::sshProfile("Older")});
    const auto model = world.makeModel();
    ASSERT_EQ(model->connections().size(), 2u);

    const kit::ConnectionProfile seeded = seedSavedSession(*model, "Registry Work", "seed.example.org");
    EXPECT_EQ(model->connections(), std::vector<kit::ConnectionProfile>{seeded});
    EXPECT_EQ(seeded.name, "Registry Work");
    EXPECT_EQ(seeded.kind, kit::ConnectionKind::ssh);
    EXPECT_EQ(seeded.host, "seed.example.org");
    EXPECT_EQ(seeded.port, 22);
    EXPECT_EQ(seeded.username, "");
    EXPECT_EQ(seeded.privateKeyPath, "");
    EXPECT_EQ(seeded.baud, 9600);
    EXPECT_FALSE(seeded.terminal || seeded.logging || seeded.connection || seeded.serial);
    EXPECT_EQ(reloadStoredSessions().connections, std::vector<kit::ConnectionProfile>{seeded})
        << "the identifier and every field reach storage";
    EXPECT_NE(seedSavedSession(*model, "Registry Work", "seed.example.org").id, seeded.id)
        << "each seed is a new session";
}

TEST_F(MigrationReviewTest, TheReloadProbesDraftIsTheStoredDefaultSettings)
{
    kit::ConnectionProfile defaults(std::string(kit::SessionArchive::defaultSettingsName),
                                    kit::ConnectionKind::ssh, "", std::nullopt, "inherited-user", "", 9600,
                                    kit::SessionArchive::defaultSettingsID);
    app_test::writeSessions(world.connectionsFile(), {defaults});
    EXPECT_EQ(reloadStoredSessions().draft.username, "inherited-user");

    app_test::writeSessions(world.connectionsFile(), {app_test::sshProfile("Plain")});
    EXPECT_EQ(reloadStoredSessions().draft.username, "") << "fresh defaults without a stored entry";
}

TEST(MigrationReviewReport, JoinsTheMessagesAndFindsAMarkerOrItsPrefix)
{
    const std::vector<kit::WindowsImportNotice> notices{{.session = "a", .message = "ProxyPassword omitted."},
                                                        {.session = "b", .message = "THROWAWAY_CON"}};
    const std::string report = reviewReport(notices);
    EXPECT_EQ(report, "ProxyPassword omitted.THROWAWAY_CON");
    EXPECT_EQ(reviewReport({}), "");

    const struct {
        std::string_view marker;
        std::size_t prefix;
        bool leaks;
    } cases[] = {
        {"THROWAWAY_CONCEAL_KEEP_OUT_OF_LOG", std::string_view::npos, false},
        {"THROWAWAY_CONCEAL_KEEP_OUT_OF_LOG", 17, false},
        {"THROWAWAY_CONCEAL_KEEP_OUT_OF_LOG", 13, true},
        {"omitted.THROW", std::string_view::npos, true}, // across the join, which has no separator
        {"PRIVATE_", std::string_view::npos, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reportLeaks(report, c.marker, c.prefix), c.leaks) << c.marker << " " << c.prefix;
}

TEST(MigrationReviewArchive, TheRoundTripKeepsEveryFieldAndRefusesWhatTheFileCannotHold)
{
    kit::ConnectionProfile rich = app_test::sshProfile("Rich", "rich.example.org");
    rich.connection = kit::ConnectionOptions{};
    rich.connection->remoteCommand = "uptime";
    rich.connection->sshRekeyData = "16K";
    const std::vector<kit::ConnectionProfile> profiles{rich, app_test::sshProfile("Plain")};
    EXPECT_EQ(archiveRoundTrip(profiles), profiles);
    EXPECT_THROW(archiveRoundTrip({}), kit::ProfileError);
    EXPECT_THROW(archiveRoundTrip({rich, rich}), kit::ProfileError) << "two sessions with one identifier";
}

TEST_F(MigrationReviewTest, TheConfigurationUndoIsTheContentViewsRegistryOrNone)
{
    const auto bare = world.makeModel();
    EXPECT_EQ(configurationUndo(*bare), nullptr) << "no configuration window";

    app::KestruneApp kestrune;
    kestrune.showConfigurationWindow();
    EXPECT_EQ(configurationUndo(kestrune.model()), &kestrune.contentView().undoRegistry());
}

} // namespace
