/*
 * Trust import end to end: the host keys of an OpenSSH sshd, and the authority that signs its
 * host certificate, written into Windows exports, previewed and approved through the model; our
 * helper then logs in to that sshd through AppModel::connect without any host-key question.
 */
#include "../../helpers/support/sshd_server.h"
#include "../model/model_environment.h"
#include "../qt_application.h"
#include "trust_export_fixtures.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using app_test::ExportedCA;
using app_test::ExportedKey;
using kit::WindowsSessionEncoding;

constexpr char marker[] = "TRUST_IMPORT_LOGIN_OK";

class TrustImportLogin : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    TrustImportLogin()
    {
        app::AppModelServices services;
        services.helperDirectory = [] {
            return std::filesystem::path(test_support::binaryDir()) / "libexec" / "kestrune";
        };
        model = environment.makeModel(std::move(services));
    }

    std::filesystem::path exportPath() const { return environment.root() / "trust.reg"; }

    // A remote command that prints the marker and ends, as root on the server.
    kit::ConnectionProfile commandProfile(const sshtest::SshdServer &server) const
    {
        kit::ConnectionProfile profile("", kit::ConnectionKind::ssh, "127.0.0.1", server.port(), "root",
                                       server.userKeyPath(), 9600);
        profile.closeOnExit = kit::CloseOnExit::never;
        kit::ConnectionOptions options;
        options.agentAuthentication = kit::AgentAuthentication::disabled;
        options.sshSessionMode = kit::SSHSessionMode::command;
        options.remoteCommand = std::string("echo ") + marker;
        profile.setConnectionOptions(options);
        return profile;
    }

    // Connects and waits for the end of the session or a sheet on its window; the session's text
    // when it ended with no sheet, else what went wrong.
    std::string loginWithoutQuestions(const sshtest::SshdServer &server)
    {
        if (!model->connect(commandProfile(server)))
            return "connect refused: " + model->connectionError().value_or("");
        app::TerminalWindowController *controller = model->terminalController();
        app::TerminalSession &session = controller->workspace().session();
        const bool ended = app_test::waitUntil(
            [&] { return !session.isRunning() || app::attachedSheet(controller->window()); },
            std::chrono::seconds(30));
        if (app::attachedSheet(controller->window()))
            return "a question was asked";
        if (!ended)
            return "the session never ended";
        return session.copy(true);
    }

    app_test::ModelEnvironment environment{app_test::ModelEnvironment::Store::user};
    std::unique_ptr<app::AppModel> model;
};

TEST_F(TrustImportLogin, ImportedHostKeysAreTrustedWithoutAQuestion)
{
    sshtest::SshdServer server;
    ASSERT_TRUE(server.running());
    EXPECT_EQ(loginWithoutQuestions(server), "a question was asked") << "nothing is trusted yet";
    model->disconnectAll();
    std::vector<ExportedKey> keys;
    for (const char *name :
         {"host_ed25519", "host_ecdsa256", "host_ecdsa384", "host_ecdsa521", "host_rsa", "host_dsa"})
        keys.push_back(ExportedKey{.host = "127.0.0.1",
                                   .port = server.port(),
                                   .publicKey = server.dir().file(std::string(name) + ".pub")});
    app_test::writeTrustExport(exportPath(), keys);
    model->previewImportHostKeys(exportPath(), WindowsSessionEncoding::utf8);
    ASSERT_EQ(model->hostKeyImportPreview()->review.additions().size(), keys.size());
    model->setHostKeyImportApproved(true);
    model->setHostKeyImportLegacyDSAApproved(true);
    model->importHostKeys(model->hostKeyImportPreview()->id, true, nullptr);
    EXPECT_EQ(model->hostKeyImportNotice(), "Imported 6 trusted host keys.");

    EXPECT_NE(loginWithoutQuestions(server).find(marker), std::string::npos);
    model->disconnectAll();
}

TEST_F(TrustImportLogin, AnImportedAuthorityVouchesForTheHostCertificate)
{
    sshtest::SshdServer server(
        {sshtest::HostCert{.key = "host_ed25519", .principals = "127.0.0.1", .validity = "-5m:+1h"}});
    ASSERT_TRUE(server.running());
    app_test::writeTrustExport(exportPath(), {},
                               {ExportedCA{"Test CA", server.dir().file("ca.pub"), "127.0.0.1"}});
    model->previewImportHostCAs(exportPath(), WindowsSessionEncoding::utf8);
    ASSERT_TRUE(model->hostCAImportPreview());
    model->importHostCA(model->hostCAImportPreview()->id, "Test CA", true);
    EXPECT_EQ(model->hostKeyImportNotice(), "Imported trusted host CA Test CA.");

    EXPECT_NE(loginWithoutQuestions(server).find(marker), std::string::npos);
    model->disconnectAll();
}

} // namespace
