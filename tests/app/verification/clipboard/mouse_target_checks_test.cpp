/*
 * The paste-target routing check's expected bytes per target, the private named clipboard
 * bank a fixture session gets, and the Insert name field's search.
 */
#include "../../qt_application.h"

#include "app/session/named_clipboards.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/clipboard/mouse_target_checks.h"
#include "app/verification/clipboard/mouse_target_extras.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using kit::MousePasteTarget;

TEST(MouseTargetBytes, FourReportsTwoTargetPastesTheMenuPasteAndQ)
{
    const std::string reports = "\x1b[<1;3;2M\x1b[<1;3;2m\x1b[<2;3;2M\x1b[<2;3;2m";
    const std::string menu = "\x1b[200~AB\r\xE2\x82\xAC\x1b[201~";
    const struct {
        MousePasteTarget target;
        std::string paste;
        std::size_t length; // 36 + 2P + 18 + 1
    } cases[] = {
        {MousePasteTarget::none, "", 55},
        {MousePasteTarget::system, menu, 91},
        {MousePasteTarget::selection, "\x1b[200~MOUSE_SELECTION\x1b[201~", 109},
        {MousePasteTarget::named, "\x1b[200~NAMED_\xE2\x82\xAC\x1b[201~", 97},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.target));
        EXPECT_EQ(app::verification::mouseTargetPaste(c.target), c.paste);
        const std::string bytes = app::verification::mouseTargetBytes(c.target);
        EXPECT_EQ(bytes.size(), c.length);
        EXPECT_EQ(bytes, reports + c.paste + c.paste + menu + "Q");
    }
}

TEST(MouseTargetBank, EachFixtureSessionGetsAnEmptyBankOfItsOwn)
{
    app_test::ensureApplication();
    app::TerminalSession first(kit::TerminalOptions{}), second(kit::TerminalOptions{});
    app::NamedClipboards &firstBank = app::verification::privateNamedClipboards(first);
    firstBank.bank.write("mine", "Mouse notes");
    app::NamedClipboards &secondBank = app::verification::privateNamedClipboards(second);
    EXPECT_EQ(first.namedClipboards, &firstBank);
    EXPECT_EQ(second.namedClipboards, &secondBank);
    EXPECT_NE(&firstBank, &app::NamedClipboards::shared());
    EXPECT_NE(&firstBank, &secondBank);
    EXPECT_EQ(secondBank.bank.read("Mouse notes"), std::nullopt);
    EXPECT_EQ(app::NamedClipboards::shared().bank.read("Mouse notes"), std::nullopt);
}

TEST(MouseTargetInsertField, TakesTheFirstExactMatchDepthFirst)
{
    app_test::ensureApplication();
    QWidget root;
    auto *layout = new QVBoxLayout(&root);
    auto *longer = new QLineEdit(QStringLiteral("Old Insert notes"));
    auto *nested = new QWidget;
    auto *inner = new QLineEdit(QStringLiteral("Insert notes"), nested);
    auto *later = new QLineEdit(QStringLiteral("Insert notes"));
    layout->addWidget(longer);
    layout->addWidget(nested);
    layout->addWidget(later);
    EXPECT_EQ(app::verification::findInsert(&root), inner);
    inner->setText(QStringLiteral("Insert notes "));
    EXPECT_EQ(app::verification::findInsert(&root), later);
    later->setText(QStringLiteral("insert notes"));
    EXPECT_EQ(app::verification::findInsert(&root), nullptr);
    EXPECT_EQ(app::verification::findInsert(nullptr), nullptr);
}

} // namespace
