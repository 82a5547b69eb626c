/*
 * typeTransportField: the presses built for a text (graphemes, Delete, the commit Tab), typing
 * that replaces a field's text and commits it on Tab, and the refusal that sends nothing when
 * the field cannot take the focus.
 */
#include "../../qt_application.h"
#include "../wait_test_support.h"

#include "app/verification/core/transport_field.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

namespace keyCode = app::verification::keyCode;
using app::verification::transportFieldKeys;

TEST(TransportFieldKeys, OnePressPerGraphemeWithDeleteAndTheCommitTab)
{
    const QString del(QChar(0x7f));
    const struct {
        const char *name;
        QString text;
        bool commit;
        std::vector<std::pair<QString, int>> keys; // characters and key code
    } rows[] = {
        {"empty is one Delete", "", false, {{del, keyCode::deleteKey}}},
        {"empty with commit", "", true, {{del, keyCode::deleteKey}, {"\t", keyCode::tab}}},
        {"combining mark stays with its letter",
         QString::fromUtf8("e\u0301"),
         false,
         {{QString::fromUtf8("e\u0301"), 0}}},
        {"Delete in the middle", "a" + del + "b", false, {{"a", 0}, {del, keyCode::deleteKey}, {"b", 0}}},
    };
    for (const auto &row : rows) {
        const auto keys = transportFieldKeys(row.text, row.commit);
        ASSERT_EQ(keys.size(), row.keys.size()) << row.name;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].characters, row.keys[i].first) << row.name << " key " << i;
            EXPECT_EQ(keys[i].charactersIgnoringModifiers, row.keys[i].first) << row.name;
            EXPECT_EQ(keys[i].keyCode, row.keys[i].second) << row.name << " key " << i;
            EXPECT_EQ(keys[i].modifierFlags, 0u) << row.name;
        }
    }
    const auto terminalType = transportFieldKeys("xterm-256color", true);
    ASSERT_EQ(terminalType.size(), 15u);
    for (std::size_t i = 0; i < 14; ++i)
        EXPECT_EQ(terminalType[i].keyCode, 0);
    EXPECT_EQ(terminalType.back().keyCode, keyCode::tab);
}

class TransportFieldTyping : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    TransportFieldTyping()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&field);
        layout->addWidget(&next);
        QObject::connect(&field, &QLineEdit::editingFinished, [this] { committed.push_back(field.text()); });
        window.show();
    }

    std::optional<std::string> type(const QString &text, bool commit)
    {
        return app_test::thrownSentence(app::verification::typeTransportField(text, field, window, commit));
    }

    QWidget window;
    QLineEdit field{"0"};
    QLineEdit next;
    std::vector<QString> committed;
};

TEST_F(TransportFieldTyping, ReplacesTheTextAndCommitsOnTab)
{
    EXPECT_EQ(type("xterm-256color", false), std::nullopt);
    EXPECT_EQ(field.text(), "xterm-256color");
    EXPECT_TRUE(committed.empty());
    EXPECT_EQ(type("", true), std::nullopt);
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(committed, std::vector<QString>{""});
    EXPECT_TRUE(next.hasFocus());
}

TEST_F(TransportFieldTyping, AFieldThatCannotTakeFocusIsRefusedWithNothingSent)
{
    field.setEnabled(false);
    EXPECT_EQ(type("30", true), "Native transport field is not focused");
    EXPECT_EQ(field.text(), "0");
    EXPECT_TRUE(committed.empty());
}

} // namespace
