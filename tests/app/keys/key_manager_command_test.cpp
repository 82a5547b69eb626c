/*
 * The Tools menu's "SSH Keys…" in the application as the program builds it: one window over one
 * model however often it is chosen, hidden by closing with its state kept and its secrets gone.
 */
#include "../model/model_environment.h"
#include "../qt_application.h"

#include "app/application/app_model.h"
#include "app/keys/key_manager_controller.h"
#include "app/shell/kestrune_app.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

using app::KeyManagerController;
using app::KeyManagerModel;

TEST(KeyManagerCommand, TheToolsItemOpensOneWindowOverOneModel)
{
    app_test::ensureApplication();
    app_test::ModelEnvironment environment;
    app::KestruneApp kestrune;
    EXPECT_EQ(kestrune.model().keyManagerController(), nullptr);

    kestrune.perform(app::MenuCommand::sshKeys);
    KeyManagerController *controller = kestrune.model().keyManagerController();
    ASSERT_NE(controller, nullptr);
    KeyManagerModel *model = &controller->model();
    EXPECT_TRUE(controller->window().isVisible());
    model->setFingerprint("kept");
    model->setPassphrase("secret");
    controller->window().close();
    EXPECT_FALSE(controller->window().isVisible());

    kestrune.perform(app::MenuCommand::sshKeys);
    kestrune.perform(app::MenuCommand::sshKeys);
    EXPECT_EQ(kestrune.model().keyManagerController(), controller);
    EXPECT_EQ(&controller->model(), model);
    EXPECT_TRUE(controller->window().isVisible());
    EXPECT_EQ(model->fingerprint(), "kept");
    EXPECT_TRUE(model->passphrase().empty());
    int windows = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        windows += widget->windowTitle() == "SSH Keys \u2014 Kestrune";
    EXPECT_EQ(windows, 1);
}

} // namespace
