/*
 * The SSH Keys window on a real X server with a window manager, at the default font: in both
 * tabs, with the RSA row, a fingerprint and a status line shown, and with the longest error
 * sentences and the RSA size complaint, every control shows its text whole, wrapping texts get
 * their lines, and no widget reaches outside its parent or the 640 x 656 content.
 */
#include "widget_fit.h"
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/keys/key_comment_editor.h"
#include "app/keys/key_manager_controller.h"
#include "app/keys/key_manager_view.h"
#include "app/keys/key_tool.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

TEST(KeyManagerFit, TheContentFitsItsFixedSizeInBothTabs)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app::KeyManagerController controller([] { return std::filesystem::path("/nonexistent"); },
                                         [](QWidget *, const app::KeyFilePanel &, auto) {});
    app::KeyManagerModel &model = controller.model();
    model.setAlgorithm(kit::KeyAlgorithm::rsa);
    model.setFingerprint("256 SHA256:4Nd0AfWvH3YyXvZ6r0lLq2Vb6QWmKpW3oQm1jQk3p9s laptop (ED25519)");
    model.setPublicKey("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIJ0000000000000000000000000000000000 laptop");
    model.setSource("/home/someone/.ssh/a-private-key-with-a-rather-long-name-for-its-row.qkf");
    model.setMessage("Converted private key saved with the selected passphrase protection.");
    QWidget &window = controller.window();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const app::KeyManagerView &view = controller.view();
    EXPECT_EQ(view.size(), QSize(640, 656));

    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        view.controls().tabs->setCurrentIndex(tab);
        app_test::drainEventQueue();
        EXPECT_LE(view.layout()->minimumSize().height(), 656);
        for (const std::string &problem : app_test::clippedUnder(&view))
            ADD_FAILURE() << problem;
    }

    // The longest sentences the status line and the size complaint show.
    view.controls().tabs->setCurrentIndex(0);
    model.setRsaBitsText("1000");
    for (const char *message : {app::KeyTool::generatorFailureSentence, app::KeyTool::generatedRenameSentence,
                                app::KeyTool::commentSentence}) {
        SCOPED_TRACE(message);
        model.setMessage(message);
        app_test::drainEventQueue();
        EXPECT_LE(view.layout()->minimumSize().height(), 656);
        for (const std::string &problem : app_test::clippedUnder(&view))
            ADD_FAILURE() << problem;
    }

    model.setCommentEditorPresented(true);
    app_test::drainEventQueue();
    app::KeyCommentEditor *sheet = view.commentSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->width(), 440);
    sheet->replaceToggle()->setChecked(true);
    sheet->field()->setText("tab\there"); // with its red complaint
    app_test::drainEventQueue();
    for (const std::string &problem : app_test::clippedUnder(sheet))
        ADD_FAILURE() << "sheet: " << problem;
}

} // namespace
