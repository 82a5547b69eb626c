/*
 * The host-key sheet on a real X server with a window manager, at the default font: for an
 * unknown key, a changed key and a key of a type not on record, with the connection helper's
 * sentences, the key's fingerprint is in sight when the sheet opens, with nothing scrolled,
 * and the sheet lies on the screen with every text whole.
 */
#include "widget_fit.h"
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <string>
#include <vector>

namespace {

using Kind = kit::SSHDialogItem::Kind;

constexpr const char *keyLine = "ecdsa-sha2-nistp521 521 SHA256:n4VzAJy1CvRH0jFNZkHA1UwKCl9Tw5YlNZq/pA6Eyxs";
constexpr const char *where = "[host-with-a-long-name.internal.example.com]:2222";

struct SheetCase {
    const char *name;
    std::vector<kit::SSHDialogItem> items;
};

// The items the connection helper sends for each kind of host-key question.
std::vector<SheetCase> sheetCases()
{
    const kit::SSHDialogItem breach{Kind::warning, "WARNING - POTENTIAL SECURITY BREACH!"};
    const kit::SSHDialogItem either{Kind::paragraph,
                                    "Either the server's administrator has changed the host key, or "
                                    "you have connected to another computer pretending to be the server."};
    const kit::SSHDialogItem newKey{Kind::informationName, "The new ecdsa-sha2-nistp521 key fingerprint is:"};
    const kit::SSHDialogItem value{Kind::informationValue, keyLine};
    return {
        {"unknown key",
         {{Kind::paragraph, "The host key is not on record for this server:"},
          {Kind::display, where},
          {Kind::paragraph, "You have no guarantee that the server is the computer you think it is."},
          {Kind::informationName, "The server's ecdsa-sha2-nistp521 key fingerprint is:"},
          value,
          {Kind::paragraph, "The server's certificate is not trusted: the certificate has expired"}}},
        {"changed key",
         {breach,
          {Kind::paragraph, "The host key does not match the one on record for this server:"},
          {Kind::display, where},
          either,
          newKey,
          value,
          {Kind::paragraph, "The server's certificate is not trusted: the certificate has expired"}}},
        {"type not on record",
         {breach,
          {Kind::paragraph,
           "The server offered a ecdsa-sha2-nistp521 host key, a type not on record for this server:"},
          {Kind::display, where},
          {Kind::paragraph, "The host key types on record for this server are:"},
          {Kind::display, "ssh-ed25519, ssh-rsa, ecdsa-sha2-nistp256"},
          either,
          newKey,
          value,
          {Kind::paragraph, "The server's certificate is not trusted: the certificate has expired"}}},
    };
}

TEST(HostKeySheetFit, TheFingerprintIsInSightWithoutScrolling)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app_test::ensureApplication();
    for (const SheetCase &c : sheetCases()) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(720, 480);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *sheet = new app::PromptSheet(&window, app::SheetStyle::critical, "SSH host key changed",
                                           "The server's key differs from its stored identity. Cancel "
                                           "unless you have independently verified this change.");
        app::HostKeyDetailsView *details = app::SSHVerificationPromptPresenter::details(
            c.items, std::string("Server: ") + where + "\nAlgorithm: ecdsa-sha2-nistp521\n\n", {});
        sheet->setAccessory(details);
        for (const char *title : {"Cancel", "Connect Once", "Trust and Connect"})
            sheet->addButton(title, app::SSHVerificationPromptPresenter::cancelResponse);
        sheet->begin();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        QCoreApplication::processEvents();

        EXPECT_EQ(details->verticalScrollBar()->value(), 0);
        const QTextCursor found = details->document()->find(QString::fromLatin1(keyLine));
        ASSERT_FALSE(found.isNull());
        QTextCursor start = found;
        start.setPosition(found.selectionStart());
        QTextCursor end = found;
        end.setPosition(found.selectionEnd());
        const QRect shown = details->viewport()->rect();
        EXPECT_TRUE(shown.contains(details->cursorRect(start)) && shown.contains(details->cursorRect(end)))
            << "the fingerprint ends at y " << details->cursorRect(end).bottom() << ", the view shows "
            << shown.height() << " of " << details->document()->size().height();

        const QRect screen = sheet->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(sheet->frameGeometry()));
        for (const std::string &cut : app_test::clippedUnder(sheet))
            ADD_FAILURE() << cut;
        sheet->reject();
    }
}

} // namespace
