/*
 * The SSH algorithm pages: the order editor over each of the three preference orders (the
 * stock order while none is stored, a move storing a complete order, "Backend default" dropping
 * it, no typed text), and the cipher, host-key and key-exchange pages over a real draft: the
 * rekey limits first among the window's text fields and stored as typed, the pins (Return in
 * them a new line, not the window's Open), and every control disabled outside SSH.
 */
#include "app/settings/order_list_editor.h"

#include "kit/records/connection_options.h"
#include "kit/base/profile_error.h"

#include "draft_pages.h"
#include "settings_test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>

namespace {

using app::OrderListEditor;
using app_test::named;
using Order = OrderListEditor::Order;

struct Family {
    const char *name;
    const kit::SSHAlgorithmOrder &order;
    std::size_t length;
};
const Family families[] = {
    {"cipher", kit::SSHCipherOrder, 8},
    {"host key", kit::SSHHostKeyOrder, 6},
    {"key exchange", kit::SSHKexOrder, 13},
};

QStringList shownLabels(const OrderListEditor &editor)
{
    QStringList labels;
    for (int row = 0; row < editor.list()->count(); ++row)
        labels << editor.list()->item(row)->text();
    return labels;
}

QStringList labelsOf(const kit::SSHAlgorithmOrder &family, const std::vector<std::string> &order)
{
    QStringList labels;
    for (const std::string &identifier : order)
        labels << QString::fromUtf8(family.label(identifier).data(),
                                    qsizetype(family.label(identifier).size()));
    return labels;
}

class OrderListEditorTest : public ::testing::Test {
protected:
    void SetUp() override { app_test::ensureApplication(); }
};

TEST_F(OrderListEditorTest, AnAbsentOrderShowsTheStockOneUntilAMoveStoresItWhole)
{
    for (const Family &f : families) {
        app_test::Counted<Order> stored{std::nullopt};
        OrderListEditor editor(f.order, stored.binding());
        const std::vector<std::string> stock = f.order.identifiers();
        EXPECT_EQ(shownLabels(editor), labelsOf(f.order, stock)) << f.name;
        EXPECT_TRUE(shownLabels(editor).contains(QStringLiteral("— warn below here —"))) << f.name;
        EXPECT_TRUE(editor.list()->selectedItems().isEmpty()) << f.name;
        EXPECT_FALSE(editor.moveUpButton()->isEnabled()) << f.name;
        EXPECT_FALSE(editor.moveDownButton()->isEnabled()) << f.name;
        EXPECT_TRUE(editor.backendDefaultBox()->isChecked()) << f.name;
        EXPECT_EQ(stored.writes, 0) << f.name;

        editor.list()->item(0)->setSelected(true);
        EXPECT_FALSE(editor.moveUpButton()->isEnabled()) << f.name;
        editor.moveDownButton()->click();
        ASSERT_TRUE(stored.value.has_value()) << f.name;
        EXPECT_EQ(stored.value->size(), f.length) << f.name;
        EXPECT_NO_THROW(f.order.validate(stored.value)) << f.name;
        std::vector<std::string> expected = stock;
        std::swap(expected[0], expected[1]);
        EXPECT_EQ(*stored.value, expected) << f.name;
        // The moved entry stays selected and the list shows the stored order.
        ASSERT_EQ(editor.list()->selectedItems().size(), 1) << f.name;
        EXPECT_EQ(editor.list()->row(editor.list()->selectedItems().front()), 1) << f.name;
        EXPECT_EQ(shownLabels(editor), labelsOf(f.order, expected)) << f.name;
        EXPECT_FALSE(editor.backendDefaultBox()->isChecked()) << f.name;

        editor.backendDefaultBox()->click();
        EXPECT_FALSE(stored.value.has_value()) << f.name;
        EXPECT_EQ(shownLabels(editor), labelsOf(f.order, stock)) << f.name;
    }
}

TEST_F(OrderListEditorTest, TheLastEntryMovesOnlyUpAndUntickingStoresTheShownOrder)
{
    const kit::SSHAlgorithmOrder &family = kit::SSHHostKeyOrder;
    app_test::Counted<Order> stored{std::nullopt};
    OrderListEditor editor(family, stored.binding());
    const int last = editor.list()->count() - 1;
    editor.list()->item(last)->setSelected(true);
    EXPECT_FALSE(editor.moveDownButton()->isEnabled());
    editor.moveUpButton()->click();
    std::vector<std::string> expected = family.identifiers();
    std::swap(expected[std::size_t(last)], expected[std::size_t(last - 1)]);
    EXPECT_EQ(stored.value, Order(expected));

    editor.backendDefaultBox()->click(); // ticked: absent
    editor.backendDefaultBox()->click(); // unticked: the stock order, now explicit
    EXPECT_EQ(stored.value, Order(family.identifiers()));
    EXPECT_TRUE(editor.findChildren<QLineEdit *>().isEmpty());
}

TEST_F(OrderListEditorTest, AStoredOrderChangedElsewhereShowsInPlaceKeepingTheSelection)
{
    const kit::SSHAlgorithmOrder &family = kit::SSHCipherOrder;
    std::vector<std::string> reversed = family.identifiers();
    std::reverse(reversed.begin(), reversed.end());
    app_test::Counted<Order> stored{reversed};
    OrderListEditor editor(family, stored.binding());
    EXPECT_EQ(shownLabels(editor), labelsOf(family, reversed));
    editor.list()->item(0)->setSelected(true); // the last stock entry
    stored.value = std::nullopt;
    editor.refresh();
    EXPECT_EQ(shownLabels(editor), labelsOf(family, family.identifiers()));
    ASSERT_EQ(editor.list()->selectedItems().size(), 1);
    EXPECT_EQ(editor.list()->row(editor.list()->selectedItems().front()), editor.list()->count() - 1);
    EXPECT_EQ(stored.writes, 0);
}

using SSHAlgorithmPagesTest = app_test::DraftPages;

TEST_F(SSHAlgorithmPagesTest, EachPageStoresItsOrderIntoTheDraft)
{
    using Options = kit::ConnectionOptions;
    struct Page {
        const char *category;
        std::optional<std::vector<std::string>> Options::*field;
        const kit::SSHAlgorithmOrder &family;
    };
    const Page pages[] = {
        {"Connection/SSH/Cipher", &Options::sshCipherOrder, kit::SSHCipherOrder},
        {"Connection/SSH/Host keys", &Options::sshHostKeyOrder, kit::SSHHostKeyOrder},
        {"Connection/SSH/Kex", &Options::sshKexOrder, kit::SSHKexOrder},
    };
    for (const Page &p : pages) {
        std::unique_ptr<QWidget> shown = page(p.category);
        auto *editor = shown->findChild<OrderListEditor *>();
        ASSERT_NE(editor, nullptr) << p.category;
        editor->list()->item(2)->setSelected(true);
        editor->moveUpButton()->click();
        std::vector<std::string> expected = p.family.identifiers();
        std::swap(expected[1], expected[2]);
        EXPECT_EQ(options().*p.field, Order(expected)) << p.category;
        EXPECT_EQ(editor->list()->row(editor->list()->selectedItems().front()), 1) << p.category;
        editor->backendDefaultBox()->click();
        EXPECT_FALSE((options().*p.field).has_value()) << p.category;
    }
}

TEST_F(SSHAlgorithmPagesTest, RekeyLimitsComeFirstAndAreStoredAsTypedWithEmptyAsAbsent)
{
    std::unique_ptr<QWidget> shown = page("Connection/SSH/Kex");
    QLineEdit *minutes = app_test::firstEditableField(shown.get());
    ASSERT_NE(minutes, nullptr);
    EXPECT_EQ(minutes->accessibleName(), "Max minutes before rekey");
    EXPECT_EQ(minutes->placeholderText(), "Backend default");
    auto *data = named<QLineEdit>(shown.get(), "Max data before rekey");
    ASSERT_NE(data, nullptr);
    minutes->setEnabled(false); // the next editable field is the data limit
    EXPECT_EQ(app_test::firstEditableField(shown.get()), data);
    minutes->setEnabled(true);

    struct Case {
        QLineEdit *field;
        const char *typed;
        std::optional<std::string> minutes, data;
    };
    const Case cases[] = {
        {minutes, "60", "60", std::nullopt},
        {data, "1G", "60", "1G"},
        {data, "1GB", "60", "1GB"},
        {data, "", "60", std::nullopt},
        {minutes, "", std::nullopt, std::nullopt},
        {minutes, "0", "0", std::nullopt},
    };
    for (const Case &c : cases) {
        c.field->selectAll();
        if (*c.typed)
            QTest::keyClicks(c.field, QString::fromUtf8(c.typed));
        else
            QTest::keyClick(c.field, Qt::Key_Delete);
        EXPECT_EQ(options().sshRekeyMinutes, c.minutes) << c.typed;
        EXPECT_EQ(options().sshRekeyData, c.data) << c.typed;
    }
    // "1GB" reaches the draft so that opening it is refused.
    data->setText(QString());
    QTest::keyClicks(data, QStringLiteral("1GB"));
    EXPECT_THROW(options().validate(), kit::ProfileError);
}

TEST_F(SSHAlgorithmPagesTest, HostKeyPinsAndPolicyAreStoredWithEmptyPinsAsAbsent)
{
    std::unique_ptr<QWidget> shown = page("Connection/SSH/Host keys");
    auto *pins = named<QPlainTextEdit>(shown.get(), "Expected host-key fingerprints");
    ASSERT_NE(pins, nullptr);
    QTest::keyClicks(pins, QStringLiteral("SHA256:abc"));
    EXPECT_EQ(options().hostKeyPinsText, "SHA256:abc");
    QTest::keyClick(pins, Qt::Key_Return);
    QTest::keyClicks(pins, QStringLiteral("SHA256:def"));
    EXPECT_EQ(options().hostKeyPinsText, "SHA256:abc\nSHA256:def");
    pins->selectAll();
    QTest::keyClick(pins, Qt::Key_Delete);
    EXPECT_FALSE(options().hostKeyPinsText.has_value());

    // Pins set elsewhere show in place.
    updateOptions([](kit::ConnectionOptions &o) { o.hostKeyPinsText = "SHA256:xyz"; });
    EXPECT_EQ(pins->toPlainText(), "SHA256:xyz");
}

TEST_F(SSHAlgorithmPagesTest, ReturnInThePinsStartsANewLineInsteadOfOpening)
{
    std::unique_ptr<app::ContentView> view = activeWindow("Connection/SSH/Host keys");
    int opened = 0;
    QObject::connect(view.get(), &app::ContentView::openRequested, view.get(), [&] { ++opened; });
    auto *pins = named<QPlainTextEdit>(view->panelArea(), "Expected host-key fingerprints");
    ASSERT_NE(pins, nullptr);
    pins->setFocus();
    QTest::keyClicks(pins, QStringLiteral("SHA256:abc"));
    QTest::keyClick(pins, Qt::Key_Return);
    QTest::keyClicks(pins, QStringLiteral("SHA256:def"));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(options().hostKeyPinsText, "SHA256:abc\nSHA256:def");

    // Elsewhere on the page Return still opens.
    auto *prefer = named<QComboBox>(view->panelArea(), "Prefer known host keys");
    prefer->setFocus();
    QTest::keyClick(prefer, Qt::Key_Return);
    EXPECT_EQ(opened, 1);
}

TEST_F(SSHAlgorithmPagesTest, InTheWindowTheSelectionSurvivesEachMove)
{
    std::unique_ptr<app::ContentView> view = activeWindow("Connection/SSH/Kex");
    auto *editor = view->panelArea()->findChild<OrderListEditor *>();
    ASSERT_NE(editor, nullptr);
    editor->list()->item(0)->setSelected(true);
    editor->moveDownButton()->click();
    QCoreApplication::processEvents();
    editor = view->panelArea()->findChild<OrderListEditor *>();
    ASSERT_NE(editor, nullptr);
    editor->moveDownButton()->click();
    std::vector<std::string> expected = kit::SSHKexOrder.identifiers();
    std::rotate(expected.begin(), expected.begin() + 1, expected.begin() + 3);
    EXPECT_EQ(options().sshKexOrder, Order(expected));
}

TEST_F(SSHAlgorithmPagesTest, TheSwitchesStoreTheChosenState)
{
    using Options = kit::ConnectionOptions;
    struct Case {
        const char *category, *picker, *choice;
        std::optional<bool> Options::*field;
        std::optional<bool> stored;
    };
    const Case cases[] = {
        {"Connection/SSH/Cipher", "Single-DES in SSH-2", "Enabled", &Options::ssh2DES, true},
        {"Connection/SSH/Cipher", "Single-DES in SSH-2", "Backend default", &Options::ssh2DES, std::nullopt},
        {"Connection/SSH/Host keys", "Prefer known host keys", "Disabled", &Options::sshPreferKnownHostKeys,
         false},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QWidget> shown = page(c.category);
        auto *picker = named<QComboBox>(shown.get(), QString::fromUtf8(c.picker));
        ASSERT_NE(picker, nullptr) << c.picker;
        ASSERT_TRUE(app_test::choose(picker, QString::fromUtf8(c.choice))) << c.choice;
        EXPECT_EQ(options().*c.field, c.stored) << c.picker << " " << c.choice;
    }
}

TEST_F(SSHAlgorithmPagesTest, EveryControlIsDisabledOutsideSSH)
{
    using K = kit::ConnectionKind;
    for (K kind : {K::ssh, K::raw, K::telnet, K::rlogin, K::serial}) {
        selectKind(kind);
        for (const char *category :
             {"Connection/SSH/Cipher", "Connection/SSH/Host keys", "Connection/SSH/Kex"}) {
            std::unique_ptr<QWidget> shown = page(category);
            int controls = 0;
            for (QWidget *w : shown->findChildren<QWidget *>()) {
                if (w->window() != shown.get()) // a picker's popup
                    continue;
                if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QComboBox *>(w) &&
                    !qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractItemView *>(w) &&
                    !qobject_cast<QPlainTextEdit *>(w))
                    continue;
                ++controls;
                EXPECT_TRUE(w->isVisibleTo(shown.get())) << category;
                // The move buttons also wait for a selection.
                if (kind == K::ssh && qobject_cast<QPushButton *>(w))
                    continue;
                EXPECT_EQ(w->isEnabled(), kind == K::ssh)
                    << category << " " << kit::rawValue(kind) << " " << w->metaObject()->className();
            }
            EXPECT_GT(controls, 3) << category;
        }
    }
}

} // namespace
