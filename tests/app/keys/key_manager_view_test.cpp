/*
 * The SSH Keys window under the offscreen platform: its first state, the RSA row and the hint
 * texts, the action button's rules, the secrets emptied by a tab switch, protection turned off
 * and closing the window (with a run going on), the copy in the one-line form, the busy state,
 * the comment sheet and the layout probes.
 */
#include "key_test_support.h"

#include "../layout/shown_tool_tip.h"
#include "../qt_application.h"

#include "app/config/window_hook.h"
#include "app/keys/key_comment_editor.h"
#include "app/keys/key_manager_controller.h"
#include "app/keys/key_manager_view.h"
#include "app/layout/grid_probes.h"
#include "app/session/system_clipboard.h"
#include "app/ui/one_line_label.h"
#include "app/ui/text_styles.h"

#include "../../kit/kit_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using app::KeyFilePanel;
using app::KeyManagerController;
using app::KeyManagerModel;
using app::KeyManagerView;
using app::KeyTool;
using kit::KeyAlgorithm;
using kit_test::TemporaryFolder;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A user's choice of the picker's entry.
void choose(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class KeyManagerViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void SetUp() override
    {
        controller.window().show();
        app_test::drainEventQueue();
    }

    const KeyManagerView::Controls &controls() const { return controller.view().controls(); }
    KeyManagerModel &model() const { return controller.model(); }

    void waitUntilIdle() const
    {
        ASSERT_TRUE(app_test::waitUntil([this] { return !model().busy(); }, 30s));
    }

    // A key read into the model, so that a public key is shown.
    void showPublicKey(const std::string &name = "shown.qkf")
    {
        const fs::path key = folder / name;
        KeyTool::generate(key_test::quorlet, KeyAlgorithm::ed25519, "", key, "shown",
                          kit::QKFVersion::current, 0);
        model().readPublicKey(key);
        waitUntilIdle();
        ASSERT_FALSE(model().publicKey().empty()) << model().message().value_or("");
    }

    // Opens the comment sheet with the heading's button.
    app::KeyCommentEditor *openSheet() const
    {
        QTest::mouseClick(controls().comment, Qt::LeftButton);
        app_test::drainEventQueue();
        return controller.view().commentSheet();
    }

    TemporaryFolder folder;
    std::vector<KeyFilePanel> panels;
    std::optional<fs::path> answer;
    KeyManagerController controller{
        [] { return key_test::quorlet.parent_path(); },
        [this](QWidget *, const KeyFilePanel &panel, std::function<void(const fs::path &)> chosen) {
            panels.push_back(panel);
            if (answer)
                chosen(*answer);
        }};
};

TEST_F(KeyManagerViewTest, AFreshWindowShowsAnEmptyGenerateForm)
{
    const auto &c = controls();
    QWidget &window = controller.window();
    EXPECT_EQ(window.windowTitle(), "SSH Keys \u2014 Kestrune");
    EXPECT_EQ(window.minimumSize(), QSize(640, 656));
    EXPECT_EQ(window.maximumSize(), QSize(640, 656));
    EXPECT_EQ(c.tabs->currentIndex(), 0);
    EXPECT_EQ(c.tabs->tabText(0), "Generate");
    EXPECT_EQ(c.tabs->tabText(1), "Convert");
    EXPECT_EQ(c.algorithm->currentText(), "Ed25519");
    EXPECT_EQ(c.algorithm->count(), 5);
    EXPECT_FALSE(c.rsaBits->isVisible());
    EXPECT_FALSE(c.rsaLabel->isVisible());
    EXPECT_EQ(c.generateHint->text(),
              "Generate a new SSH-2 private key using Quorlet\u2019s QKF 3 defaults.");
    EXPECT_TRUE(c.protect->isChecked());
    EXPECT_EQ(c.passphrase->echoMode(), QLineEdit::Password);
    EXPECT_EQ(c.confirmation->echoMode(), QLineEdit::Password);
    EXPECT_EQ(c.oldPassphrase->echoMode(), QLineEdit::Password);
    EXPECT_EQ(c.action->text(), "Generate and Save\u2026");
    EXPECT_FALSE(c.action->isEnabled());
    EXPECT_EQ(c.fileName->fullText(), "No key selected");
    EXPECT_EQ(c.preview->toPlainText(), "Generate a key or choose an existing key file.");
    EXPECT_FALSE(c.fingerprint->isVisible());
    EXPECT_FALSE(c.copyPublicKey->isEnabled());
    EXPECT_FALSE(c.savePublicKey->isEnabled());
    EXPECT_FALSE(c.spinner->isVisible());
    EXPECT_EQ(c.status->text(), " ");
    EXPECT_EQ(c.comment->toolTip(), "Keep the existing or default comment.");
    EXPECT_EQ(c.source->fullText(), "No private key selected");
    EXPECT_EQ(c.source->toolTip(), "Choose an existing SSH-2 private key");
    // The probe has no meta-object of its own: findChild<Probe *> would answer any widget.
    const QList<QWidget *> children = controller.view().findChildren<QWidget *>();
    EXPECT_TRUE(std::ranges::any_of(
        children, [](QWidget *child) { return dynamic_cast<app::WindowHook::Probe *>(child) != nullptr; }));
}

TEST_F(KeyManagerViewTest, TheRsaRowAndItsComplaintFollowTheAlgorithmAndSize)
{
    const auto &c = controls();
    QTest::keyClicks(c.passphrase, "phrase");
    QTest::keyClicks(c.confirmation, "phrase");
    EXPECT_TRUE(c.action->isEnabled());

    choose(c.algorithm, 1);
    EXPECT_EQ(model().algorithm(), KeyAlgorithm::rsa);
    EXPECT_TRUE(c.rsaBits->isVisible());
    EXPECT_EQ(c.rsaBits->text(), "4096");
    EXPECT_EQ(c.rsaBits->width(), 96);
    EXPECT_EQ(c.rsaBits->accessibleName(), "RSA key size in bits");

    c.rsaBits->clear();
    QTest::keyClicks(c.rsaBits, "1000");
    EXPECT_EQ(model().rsaBitsText(), "1000");
    EXPECT_EQ(c.generateHint->text(), KeyTool::rsaBitsSentence);
    EXPECT_TRUE(c.generateHint->property("complaint").toBool());
    EXPECT_FALSE(c.action->isEnabled());

    c.rsaBits->clear();
    QTest::keyClicks(c.rsaBits, "3072");
    EXPECT_FALSE(c.generateHint->property("complaint").toBool());
    EXPECT_TRUE(c.action->isEnabled());

    // Another algorithm takes the row and the complaint away, whatever the field holds.
    QTest::keyClicks(c.rsaBits, "x");
    choose(c.algorithm, 2);
    EXPECT_FALSE(c.rsaBits->isVisible());
    EXPECT_FALSE(c.generateHint->property("complaint").toBool());
    EXPECT_TRUE(c.action->isEnabled());
}

TEST_F(KeyManagerViewTest, HintsFollowTheVersionAndFormat)
{
    const auto &c = controls();
    choose(c.qkfVersion, 1);
    EXPECT_EQ(model().qkfVersion(), kit::QKFVersion::legacy);
    EXPECT_EQ(c.generateHint->text(), "QKF 2 is for older tools. QKF 3 uses Argon2 to protect passphrases.");
    EXPECT_EQ(c.convertHelp->text(),
              "Choose new protection below. The selected key is unchanged until you save over it.");
    choose(c.format, 1);
    EXPECT_EQ(model().format(), kit::PrivateKeyFormat::qkfV2);
    EXPECT_EQ(c.convertHelp->text(), "QKF 2 is for older tools. QKF 3 uses Argon2 to protect "
                                     "passphrases. Choose new protection below.");
    EXPECT_EQ(c.format->itemText(2), "OpenSSH (modern)");
}

TEST_F(KeyManagerViewTest, TheActionButtonIsDisabledByEachOfItsRules)
{
    const struct {
        const char *name;
        bool converting;
        bool source;
        bool protect;
        const char *passphrase;
        const char *confirmation;
        const char *rsaBits; // RSA chosen when given
        bool enabled;
    } cases[] = {
        {"matching passphrases", false, false, true, "one", "one", nullptr, true},
        {"empty passphrase", false, false, true, "", "", nullptr, false},
        {"different confirmation", false, false, true, "one", "two", nullptr, false},
        {"canonically equal", false, false, true, "\u00e9", "e\u0301", nullptr, true},
        {"bad RSA size", false, false, false, "", "", "2000", false},
        {"good RSA size", false, false, false, "", "", "2048", true},
        {"convert without a source", true, false, false, "", "", nullptr, false},
        {"convert with a source", true, true, false, "", "", nullptr, true},
        {"convert ignores the RSA size", true, true, true, "a", "a", "2000", true},
        {"convert with a mismatch", true, true, true, "a", "b", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model().setConverting(c.converting);
        model().setSource(c.source ? std::optional<fs::path>(folder / "key") : std::nullopt);
        model().setProtect(c.protect);
        model().setPassphrase(c.passphrase);
        model().setConfirmation(c.confirmation);
        model().setAlgorithm(c.rsaBits ? KeyAlgorithm::rsa : KeyAlgorithm::ed25519);
        model().setRsaBitsText(c.rsaBits ? c.rsaBits : "4096");
        EXPECT_EQ(controls().action->isEnabled(), c.enabled);
        EXPECT_EQ(controls().action->text(),
                  c.converting ? "Convert and Save\u2026" : "Generate and Save\u2026");
    }
}

TEST_F(KeyManagerViewTest, SwitchingTabsEmptiesEverySecretAndProtectionOffTheNewOnes)
{
    const auto &c = controls();
    QTest::keyClicks(c.passphrase, "new");
    QTest::keyClicks(c.confirmation, "new");
    QTest::keyClicks(c.oldPassphrase, "old");
    EXPECT_EQ(model().oldPassphrase(), "old");
    c.tabs->setCurrentIndex(1);
    EXPECT_TRUE(model().converting());
    for (QLineEdit *field : {c.passphrase, c.confirmation, c.oldPassphrase})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(model().passphrase().empty());
    EXPECT_TRUE(model().oldPassphrase().empty());
    EXPECT_EQ(c.action->text(), "Convert and Save\u2026");

    QTest::keyClicks(c.passphrase, "new");
    QTest::keyClicks(c.confirmation, "new");
    QTest::keyClicks(c.oldPassphrase, "old");
    c.protect->click();
    EXPECT_FALSE(model().protect());
    EXPECT_TRUE(model().passphrase().empty());
    EXPECT_TRUE(model().confirmation().empty());
    EXPECT_EQ(model().oldPassphrase(), "old") << "only the new passphrases go";
    EXPECT_FALSE(c.passphrase->isEnabled());
    EXPECT_FALSE(c.confirmation->isEnabled());
    EXPECT_EQ(c.protectionHelp->text(), "The saved private key will be unencrypted on disk.");
    EXPECT_FALSE(c.action->isEnabled()) << "still no source";

    c.tabs->setCurrentIndex(0);
    EXPECT_TRUE(c.action->isEnabled()) << "unprotected Ed25519 needs nothing more";
    c.protect->click();
    EXPECT_TRUE(c.passphrase->isEnabled());
    EXPECT_TRUE(c.passphrase->text().isEmpty());
    EXPECT_FALSE(c.action->isEnabled());
}

TEST_F(KeyManagerViewTest, CopyPublicKeyGivesTheOneLineFormWhateverTheFileFormat)
{
    showPublicKey();
    const auto &c = controls();
    EXPECT_EQ(c.preview->toPlainText().toStdString(), model().publicKey());
    EXPECT_TRUE(c.fingerprint->isVisible());
    EXPECT_EQ(c.fingerprint->text().toStdString(), model().fingerprint());
    EXPECT_EQ(c.fileName->fullText(), "shown.qkf");
    choose(c.publicFormat, 1);
    EXPECT_EQ(model().publicFormat(), kit::PublicKeyFormat::rfc4716);
    app::writeSystemClipboard("before");
    ASSERT_TRUE(c.copyPublicKey->isEnabled());
    QTest::mouseClick(c.copyPublicKey, Qt::LeftButton);
    EXPECT_EQ(app::readSystemClipboard(), model().publicKey());
}

TEST_F(KeyManagerViewTest, ToolTipsShowFileNamesAsTheyAre)
{
    showPublicKey("<b>odd &amp.qkf");
    const auto &c = controls();
    EXPECT_EQ(app_test::shownToolTip(c.fileName->toolTip()), "<b>odd &amp.qkf");
    EXPECT_EQ(app_test::shownToolTip(c.fingerprint->toolTip()), model().fingerprint());
    model().setSource(folder / "<i>source</i>");
    EXPECT_EQ(app_test::shownToolTip(c.source->toolTip()), (folder / "<i>source</i>").string());
}

TEST_F(KeyManagerViewTest, ARunDisablesTheWholeWindowAndShowsTheSpinnerUntilItEnds)
{
    const auto &c = controls();
    c.protect->click();
    answer = folder / "id_ed25519.qkf";
    QTest::mouseClick(c.action, Qt::LeftButton);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].proposedName, "id_ed25519.qkf");
    ASSERT_TRUE(model().busy());
    for (QWidget *section : c.sections)
        EXPECT_FALSE(section->isEnabled());
    EXPECT_TRUE(c.spinner->isVisible());
    EXPECT_TRUE(c.working->isVisible());
    EXPECT_EQ(c.working->text(), "Working\u2026");

    waitUntilIdle();
    for (QWidget *section : c.sections)
        EXPECT_TRUE(section->isEnabled());
    EXPECT_FALSE(c.spinner->isVisible());
    EXPECT_TRUE(fs::exists(*answer));
    EXPECT_EQ(c.status->text().toStdString(), KeyManagerModel::generatedMessage);
    EXPECT_EQ(c.fileName->fullText(), "id_ed25519.qkf");
    EXPECT_TRUE(c.copyPublicKey->isEnabled());
}

TEST_F(KeyManagerViewTest, ClosingTheWindowDuringARunEmptiesTheFieldsAndTheRunStillEnds)
{
    const auto &c = controls();
    QTest::keyClicks(c.passphrase, "typed");
    QTest::keyClicks(c.confirmation, "typed");
    const fs::path destination = folder / "id.qkf";
    app::Task<> run = model().generate(destination);
    ASSERT_TRUE(model().busy());
    controller.window().close();
    EXPECT_FALSE(controller.window().isVisible());
    EXPECT_TRUE(model().passphrase().empty());
    EXPECT_TRUE(model().confirmation().empty());
    EXPECT_TRUE(c.passphrase->text().isEmpty());

    waitUntilIdle();
    EXPECT_EQ(model().message(), KeyManagerModel::generatedMessage);
    EXPECT_EQ(model().fileName(), "id.qkf");
    EXPECT_NO_THROW(KeyTool::convert(key_test::quorlet, destination, "typed", "",
                                     kit::PrivateKeyFormat::openssh, folder / "open.key", std::nullopt));
}

TEST_F(KeyManagerViewTest, TheCommentSheetLoadsChecksAndAppliesTheOverride)
{
    app::KeyCommentEditor *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->width(), 440);
    EXPECT_FALSE(sheet->replaceToggle()->isChecked());
    EXPECT_FALSE(sheet->field()->isEnabled());
    EXPECT_EQ(sheet->field()->placeholderText(), "Comment (empty removes the comment)");
    EXPECT_FALSE(sheet->complaintLabel()->isVisible());
    ASSERT_TRUE(sheet->applyButton()->isEnabled());
    QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
    app_test::drainEventQueue();
    EXPECT_EQ(controller.view().commentSheet(), nullptr);
    EXPECT_FALSE(model().commentOverride());
    EXPECT_EQ(model().message(), KeyManagerModel::commentChoiceMessage);

    // The byte limit counts every byte of a character; controls and format characters fail.
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->replaceToggle()->click();
    EXPECT_TRUE(sheet->field()->isEnabled());
    const QString twoByteCharacters(512, QChar(0x00e9));
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        {twoByteCharacters, true},
        {twoByteCharacters + "a", false},
        {"with\ttab", false},
        {QStringLiteral("zero\u200bwidth"), false},
        {"", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.left(12).toStdString());
        sheet->field()->setText(c.text);
        EXPECT_EQ(sheet->applyButton()->isEnabled(), c.accepted);
        EXPECT_EQ(sheet->complaintLabel()->isVisible(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(sheet->complaintLabel()->text(), KeyTool::commentSentence);
        }
    }
    sheet->field()->setText("with\ttab");
    sheet->replaceToggle()->click();
    EXPECT_FALSE(sheet->complaintLabel()->isVisible()) << "off: no complaint";
    EXPECT_TRUE(sheet->applyButton()->isEnabled());

    // Escape cancels: no change.
    sheet->replaceToggle()->click();
    sheet->field()->setText("typed");
    QTest::keyClick(sheet, Qt::Key_Escape);
    app_test::drainEventQueue();
    EXPECT_EQ(controller.view().commentSheet(), nullptr);
    EXPECT_FALSE(model().commentEditorPresented());
    EXPECT_FALSE(model().commentOverride());

    // Return applies; an empty override removes the comment and changes the tooltip.
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->field()->text().isEmpty()) << "nothing is carried over";
    sheet->replaceToggle()->click();
    QTest::keyClick(sheet, Qt::Key_Return);
    app_test::drainEventQueue();
    EXPECT_EQ(model().commentOverride(), "");
    EXPECT_EQ(controls().comment->toolTip(), "Use a custom comment on the next Generate or Convert.");

    model().setCommentOverride("work");
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->replaceToggle()->isChecked());
    EXPECT_EQ(sheet->field()->text(), "work");
    sheet->replaceToggle()->click();
    QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
    EXPECT_FALSE(model().commentOverride());
    EXPECT_EQ(controls().comment->toolTip(), "Keep the existing or default comment.");
}

TEST_F(KeyManagerViewTest, ApplyWaitsWhileARunIsGoingOn)
{
    app::KeyCommentEditor *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    model().setProtect(false);
    app::Task<> run = model().generate(folder / "id.qkf");
    ASSERT_TRUE(model().busy());
    EXPECT_FALSE(sheet->applyButton()->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(model().commentOverride());
    EXPECT_TRUE(sheet->isVisible());
    waitUntilIdle();
    EXPECT_TRUE(sheet->applyButton()->isEnabled());
}

TEST(KeyManagerProbes, RegisteredOnlyWhileProbingIsOn)
{
    app_test::ensureApplication();
    using app::GridProbes;
    const auto keyProbes = [] {
        std::set<std::string> keys;
        for (const auto &[key, probe] : GridProbes::shared().probes())
            if (probe.name.starts_with("key-"))
                keys.insert(key);
        return keys;
    };
    const auto presenter = [](QWidget *, const KeyFilePanel &, auto) {};
    const auto helpers = [] { return key_test::quorlet.parent_path(); };

    GridProbes::forceEnabled(false);
    {
        KeyManagerController controller(helpers, presenter);
        controller.window().show();
        controller.model().setAlgorithm(KeyAlgorithm::rsa);
        controller.model().setCommentEditorPresented(true);
        app_test::drainEventQueue();
        EXPECT_TRUE(keyProbes().empty());
    }

    GridProbes::forceEnabled(true);
    {
        KeyManagerController controller(helpers, presenter);
        controller.window().show();
        app_test::drainEventQueue();
        std::set<std::string> expected = {"area:key-content",
                                          "probe:key-heading",
                                          "probe:key-operation",
                                          "probe:key-protection",
                                          "probe:key-file",
                                          "probe:key-public",
                                          "probe:key-result",
                                          "area:key-generation-fields",
                                          "probe:key-algorithm-input",
                                          "probe:key-qkf-input"};
        EXPECT_EQ(keyProbes(), expected);
        const GridProbes::Probe &content = GridProbes::shared().probes().at("area:key-content");
        EXPECT_EQ(content.width, 640);
        EXPECT_EQ(content.height, 656);
        EXPECT_EQ(content.inset, 20);
        EXPECT_EQ(GridProbes::shared().probes().at("probe:key-heading").edge, "lead");

        controller.model().setAlgorithm(KeyAlgorithm::rsa);
        controller.model().setCommentEditorPresented(true);
        app_test::drainEventQueue();
        expected.insert({"probe:key-rsa-input", "area:key-comment-sheet", "probe:key-comment-content"});
        EXPECT_EQ(keyProbes(), expected);
    }
    GridProbes::forceEnabled(std::nullopt);
}

} // namespace
