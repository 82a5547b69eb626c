/*
 * The existing-log alert answered through its prompter the way a person would, by clicking a
 * button or pressing Escape: the engine's answers 1, 2 and 0, the alert's texts with the file
 * name as plain text, and the C callback form.
 */
#include "app/settings/existing_log_question.h"

#include "tidewell/kx.h"

#include "../qt_application.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <type_traits>

namespace {

static_assert(std::is_same_v<decltype(&app::askAboutExistingLogFile), kx_log_question_fn>,
              "the engine takes the question as its plain C callback");

// Installs a prompter for one test and puts the previous one back.
class PrompterScope {
public:
    explicit PrompterScope(app::ExistingLogPrompter prompter)
        : previous_(app::setExistingLogPrompter(std::move(prompter)))
    {
    }
    ~PrompterScope() { app::setExistingLogPrompter(std::move(previous_)); }

private:
    app::ExistingLogPrompter previous_;
};

QAbstractButton *buttonCalled(const QMessageBox &alert, const QString &text)
{
    for (QAbstractButton *button : alert.buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

const QString question = "Append to this file or overwrite its contents? Cancel keeps the "
                         "current log unchanged, or cancels opening a new session.";

TEST(ExistingLogQuestion, EachWayOfClosingGivesTheEngineItsAnswer)
{
    app_test::ensureApplication();
    struct Case {
        const char *action; // a button's text, or "Escape"
        int answer;
    };
    for (const Case &c : {Case{"Append", 1}, Case{"Overwrite", 2}, Case{"Cancel", 0}, Case{"Escape", 0},
                          Case{"nothing", 0}}) {
        PrompterScope answering([&c](QMessageBox &alert) -> QAbstractButton * {
            alert.show();
            if (QString(c.action) == "Escape")
                QTest::keyClick(&alert, Qt::Key_Escape);
            else if (QAbstractButton *button = buttonCalled(alert, c.action))
                button->click();
            return alert.clickedButton();
        });
        EXPECT_EQ(app::askAboutExistingLog("/tmp/a.log"), c.answer) << c.action;
    }
}

TEST(ExistingLogQuestion, AlertNamesTheFileAsPlainText)
{
    app_test::ensureApplication();
    QString title, informative;
    bool plain = false;
    PrompterScope reading([&](QMessageBox &alert) -> QAbstractButton * {
        title = alert.text();
        informative = alert.informativeText();
        plain = alert.textFormat() == Qt::PlainText;
        for (auto *label : alert.findChildren<QLabel *>())
            if (label->text() == informative)
                plain = plain && label->textFormat() == Qt::PlainText;
        return nullptr;
    });

    EXPECT_EQ(app::askAboutExistingLog("/tmp/<b>x</b>.log"), 0);
    EXPECT_EQ(title, "Log file already exists");
    EXPECT_EQ(informative, "/tmp/<b>x</b>.log\n" + question);
    EXPECT_TRUE(plain);

    EXPECT_EQ(app::askAboutExistingLog(std::nullopt), 0);
    EXPECT_EQ(informative, "\n" + question);
    EXPECT_EQ(app::askAboutExistingLogFile(nullptr), 0);
    EXPECT_EQ(informative, "\n" + question);
    EXPECT_EQ(app::askAboutExistingLogFile("/var/log/s.log"), 0);
    EXPECT_EQ(informative, "/var/log/s.log\n" + question);
}

} // namespace
