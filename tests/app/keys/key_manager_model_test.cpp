/*
 * KeyManagerModel without widgets, over the built quorlet and ssh-keygen as the oracle: the RSA
 * size and protection rules, every run's endings (what success and failure write, the secrets
 * emptied or kept), a failing second step through a stand-in generator, the comment override's
 * refusals, and the panels the operations ask for with what an answer starts.
 */
#include "key_test_support.h"

#include "../qt_application.h"

#include "app/keys/key_manager_model.h"

#include "../../kit/kit_test_support.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using app::KeyFilePanel;
using app::KeyManagerModel;
using app::KeyTool;
using key_test::quoted;
using key_test::shellLine;
using kit::KeyAlgorithm;
using kit::PrivateKeyFormat;
using kit::PublicKeyFormat;
using kit::QKFVersion;
using kit_test::profileErrorOf;
using kit_test::readFile;
using kit_test::TemporaryFolder;
using kit_test::writeFile;
namespace fs = std::filesystem;

const fs::path builtHelpers = key_test::quorlet.parent_path();

class KeyManagerModelTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    // Runs the task to its end.
    static void finish(app::Task<> task) { QCoro::waitFor(task); }

    void typePassphrase(const std::string &passphrase)
    {
        model.setPassphrase(passphrase);
        model.setConfirmation(passphrase);
    }

    void expectNoSecrets() const
    {
        EXPECT_TRUE(model.passphrase().empty());
        EXPECT_TRUE(model.confirmation().empty());
        EXPECT_TRUE(model.oldPassphrase().empty());
    }

    // A key made directly, to read or convert.
    fs::path existingKey(const std::string &name, const std::string &passphrase = "")
    {
        const fs::path key = folder / name;
        KeyTool::generate(key_test::quorlet, KeyAlgorithm::ed25519, passphrase, key, "existing",
                          QKFVersion::current, 0);
        return key;
    }

    TemporaryFolder folder;
    fs::path helpers = builtHelpers;
    KeyManagerModel model{[this] { return helpers; }};
};

TEST_F(KeyManagerModelTest, StartsAsAnEmptyGenerateForm)
{
    EXPECT_FALSE(model.converting());
    EXPECT_EQ(model.algorithm(), KeyAlgorithm::ed25519);
    EXPECT_EQ(model.rsaBitsText(), "4096");
    EXPECT_TRUE(model.protect());
    EXPECT_EQ(model.fileName(), "No key selected");
    EXPECT_FALSE(model.message());
    EXPECT_FALSE(model.commentOverride());
    EXPECT_EQ(model.executable(), builtHelpers / "quorlet");
}

TEST_F(KeyManagerModelTest, RsaSizesAreCheckedOnlyForRsa)
{
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {
        {"4096", true},       {"2048", true},   {"8192", true},    {"+2048", true},
        {"2304", true},       {"2047", false},  {"2049", false},   {"8448", false},
        {"1024", false},      {"-2048", false}, {"", false},       {" 4096", false},
        {"4096 bits", false}, {"+", false},     {"+-2048", false}, {"99999999999999999999", false},
    };
    model.setAlgorithm(KeyAlgorithm::rsa);
    for (const auto &c : cases) {
        model.setRsaBitsText(c.text);
        EXPECT_EQ(model.rsaValidation(),
                  c.accepted ? std::nullopt : std::optional<std::string>(KeyTool::rsaBitsSentence))
            << '"' << c.text << '"';
    }
    model.setRsaBitsText("letters");
    for (KeyAlgorithm other : {KeyAlgorithm::ed25519, KeyAlgorithm::ecdsa, KeyAlgorithm::ecdsa521}) {
        model.setAlgorithm(other);
        EXPECT_FALSE(model.rsaValidation());
    }
}

TEST_F(KeyManagerModelTest, ProtectionNeedsTheSameNonEmptyPassphraseUpToCanonicalEquivalence)
{
    const struct {
        bool protect;
        const char *passphrase;
        const char *confirmation;
        bool writes;
    } cases[] = {
        {true, "", "", false},         {true, "one", "two", false},
        {true, "one", "", false},      {true, "caf\u00e9", "cafe\u0301", true}, // precomposed and decomposed
        {true, "Same", "same", false}, {false, "", "ignored", true},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(index);
        const fs::path destination = folder / ("key-" + std::to_string(index++) + ".qkf");
        model.setMessage(std::nullopt);
        model.setProtect(c.protect);
        model.setPassphrase(c.passphrase);
        model.setConfirmation(c.confirmation);
        finish(model.generate(destination));
        EXPECT_EQ(fs::exists(destination), c.writes);
        if (!c.writes) {
            EXPECT_EQ(model.message(), KeyManagerModel::protectionSentence);
            continue;
        }
        EXPECT_EQ(model.message(), KeyManagerModel::generatedMessage);
        EXPECT_NE(readFile(destination).find(c.protect ? "Encryption: aes256-cbc\n" : "Encryption: none\n"),
                  std::string::npos);
    }
}

TEST_F(KeyManagerModelTest, GenerateWritesAPrivateQkf3KeyOfEachAlgorithmAndEmptiesTheSecrets)
{
    const struct {
        KeyAlgorithm algorithm;
        const char *type;
    } cases[] = {
        {KeyAlgorithm::ed25519, "ssh-ed25519 "},          {KeyAlgorithm::rsa, "ssh-rsa "},
        {KeyAlgorithm::ecdsa, "ecdsa-sha2-nistp256 "},    {KeyAlgorithm::ecdsa384, "ecdsa-sha2-nistp384 "},
        {KeyAlgorithm::ecdsa521, "ecdsa-sha2-nistp521 "},
    };
    model.setRsaBitsText("2048");
    model.setCommentOverride("laptop");
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const fs::path destination = folder / ("id-" + std::to_string(index++) + ".qkf");
        model.setAlgorithm(c.algorithm);
        typePassphrase("phrase");
        model.setOldPassphrase("old");
        app::Task<> run = model.generate(destination);
        EXPECT_TRUE(model.busy());
        EXPECT_FALSE(model.message());
        EXPECT_EQ(profileErrorOf([&] { model.setCommentOverride("other"); }),
                  KeyManagerModel::busyCommentSentence);
        EXPECT_EQ(model.commentOverride(), "laptop");
        finish(std::move(run));

        EXPECT_FALSE(model.busy());
        EXPECT_EQ(model.message(), KeyManagerModel::generatedMessage);
        expectNoSecrets();
        EXPECT_TRUE(model.publicKey().starts_with(c.type)) << model.publicKey();
        EXPECT_TRUE(model.publicKey().ends_with(" laptop")) << model.publicKey();
        EXPECT_EQ(model.fingerprint(), KeyTool::fingerprint(key_test::quorlet, destination));
        EXPECT_EQ(model.fileName(), destination.filename().string());
        struct stat attributes {};
        ASSERT_EQ(::stat(destination.c_str(), &attributes), 0);
        EXPECT_EQ(attributes.st_mode & 07777, 0600u);
        const std::string written = readFile(destination);
        EXPECT_TRUE(written.starts_with("Morva-User-Key-File-3: ")) << written.substr(0, 40);
        EXPECT_NE(written.find("\nEncryption: aes256-cbc\n"), std::string::npos);
    }
}

TEST_F(KeyManagerModelTest, GenerateRefusesAnRsaSizeAndPassesTheParsedSizeOtherwise)
{
    typePassphrase("phrase");
    model.setAlgorithm(KeyAlgorithm::rsa);
    model.setRsaBitsText("1000");
    finish(model.generate(folder / "refused.qkf"));
    EXPECT_EQ(model.message(), KeyTool::rsaBitsSentence);
    EXPECT_FALSE(fs::exists(folder / "refused.qkf"));
    EXPECT_EQ(model.passphrase(), "phrase") << "a refusal keeps the form";

    // Letters are no size, which only RSA reads.
    model.setAlgorithm(KeyAlgorithm::ed25519);
    model.setRsaBitsText("letters");
    finish(model.generate(folder / "ed.qkf"));
    EXPECT_EQ(model.message(), KeyManagerModel::generatedMessage);
}

TEST_F(KeyManagerModelTest, AFailingGenerateShowsItsErrorAndStillEmptiesTheSecrets)
{
    typePassphrase("phrase");
    model.setOldPassphrase("old");
    finish(model.generate("/nonexistent-kestrune-folder/id.qkf"));
    EXPECT_FALSE(model.busy());
    ASSERT_TRUE(model.message());
    EXPECT_FALSE(model.message()->empty());
    EXPECT_NE(model.message(), KeyManagerModel::generatedMessage);
    expectNoSecrets();
    EXPECT_TRUE(model.publicKey().empty());
    EXPECT_EQ(model.fileName(), "No key selected");
}

TEST_F(KeyManagerModelTest, AFailingFingerprintKeepsTheNewKeyWithThePreviousFingerprintAndName)
{
    const fs::path previous = existingKey("previous.qkf");
    finish(model.readPublicKey(previous));
    const std::string previousFingerprint = model.fingerprint();
    ASSERT_FALSE(previousFingerprint.empty());

    // A generator that refuses to fingerprint.
    const TemporaryFolder standIn;
    writeFile(standIn / "quorlet", "#!/bin/sh\ncase \" $* \" in *' -l '*) exit 1;; esac\nexec " +
                                       quoted(key_test::quorlet) + " \"$@\"\n");
    fs::permissions(standIn / "quorlet", fs::perms::owner_all);
    helpers = standIn.path();
    typePassphrase("phrase");
    const fs::path destination = folder / "new.qkf";
    finish(model.generate(destination));

    EXPECT_EQ(model.message(), KeyTool::generatorFailureSentence);
    EXPECT_EQ(model.publicKey(), KeyTool::publicKey(key_test::quorlet, destination));
    EXPECT_EQ(model.fingerprint(), previousFingerprint);
    EXPECT_EQ(model.fileName(), "previous.qkf");
    expectNoSecrets();
    EXPECT_FALSE(model.busy());
}

TEST_F(KeyManagerModelTest, ReadPublicKeyShowsAKeyAndEmptiesBothTextsForANonKey)
{
    const fs::path key = existingKey("id.qkf", "locked");
    model.setPassphrase("typed");
    finish(model.readPublicKey(key));
    EXPECT_EQ(model.message(), KeyManagerModel::readMessage);
    EXPECT_EQ(model.publicKey(), KeyTool::publicKey(key_test::quorlet, key));
    EXPECT_EQ(model.fingerprint(), KeyTool::fingerprint(key_test::quorlet, key));
    EXPECT_EQ(model.fileName(), "id.qkf");
    EXPECT_EQ(model.passphrase(), "typed") << "reading uses and clears no secret";

    writeFile(folder / "notes.txt", "not a key\n");
    finish(model.readPublicKey(folder / "notes.txt"));
    EXPECT_TRUE(model.publicKey().empty());
    EXPECT_TRUE(model.fingerprint().empty());
    EXPECT_EQ(model.fileName(), "id.qkf");
    EXPECT_EQ(model.message(), KeyTool::generatorFailureSentence);
    EXPECT_FALSE(model.busy());
}

TEST_F(KeyManagerModelTest, ConvertWritesAnOpenSshKeyThatSshKeygenReads)
{
    const fs::path destination = folder / "converted.key";
    typePassphrase("new phrase");
    finish(model.convert(destination));
    EXPECT_FALSE(fs::exists(destination)) << "no source, no run";
    EXPECT_FALSE(model.message());

    const fs::path source = existingKey("source.qkf", "old phrase");
    model.setSource(source);
    model.setOldPassphrase("old phrase");
    model.setFormat(PrivateKeyFormat::openssh);
    model.setCommentOverride("moved");
    finish(model.convert(destination));

    EXPECT_EQ(model.message(), KeyManagerModel::convertedMessage);
    EXPECT_EQ(key_test::keyPart(shellLine("ssh-keygen -y -P 'new phrase' -f " + quoted(destination))),
              key_test::keyPart(model.publicKey()));
    EXPECT_TRUE(model.publicKey().ends_with(" moved")) << model.publicKey();
    EXPECT_EQ(model.fingerprint(), KeyTool::publicFingerprint(key_test::quorlet, model.publicKey()));
    EXPECT_EQ(model.fileName(), "converted.key");
    expectNoSecrets();

    // A wrong current passphrase: the error, the secrets gone, the earlier results kept.
    const std::string shown = model.publicKey();
    model.setOldPassphrase("wrong");
    typePassphrase("new phrase");
    finish(model.convert(folder / "second.key"));
    EXPECT_EQ(model.message(), KeyTool::generatorFailureSentence);
    EXPECT_EQ(model.publicKey(), shown);
    EXPECT_EQ(model.fileName(), "converted.key");
    expectNoSecrets();
    EXPECT_FALSE(fs::exists(folder / "second.key"));
}

TEST_F(KeyManagerModelTest, SavePublicKeyWritesRfc4716ThatSshKeygenImports)
{
    const fs::path destination = folder / "ssh2.pub";
    finish(model.exportPublicKey(destination));
    EXPECT_FALSE(fs::exists(destination)) << "nothing to save";
    EXPECT_FALSE(model.message());

    finish(model.readPublicKey(existingKey("id.qkf")));
    model.setPassphrase("kept");
    model.setPublicFormat(PublicKeyFormat::rfc4716);
    finish(model.exportPublicKey(destination));
    EXPECT_EQ(model.message(), "Public key saved as RFC 4716. No private key data was exported.");
    EXPECT_EQ(key_test::keyPart(shellLine("ssh-keygen -i -m RFC4716 -f " + quoted(destination))),
              key_test::keyPart(model.publicKey()));
    EXPECT_EQ(model.passphrase(), "kept");

    model.setPublicFormat(PublicKeyFormat::authorizedKeys);
    finish(model.exportPublicKey(folder / "authorized_key.pub"));
    EXPECT_EQ(model.message(), "Public key saved as OpenSSH. No private key data was exported.");
    EXPECT_EQ(readFile(folder / "authorized_key.pub"), model.publicKey() + "\n");

    finish(model.exportPublicKey("/nonexistent-kestrune-folder/key.pub"));
    ASSERT_TRUE(model.message());
    EXPECT_FALSE(model.message()->starts_with("Public key saved"));
    EXPECT_FALSE(model.busy());
}

TEST_F(KeyManagerModelTest, ClearingSecretsDuringARunLeavesItTheCapturedPassphrase)
{
    const fs::path destination = folder / "id.qkf";
    typePassphrase("captured");
    app::Task<> run = model.generate(destination);
    model.clearSecrets();
    expectNoSecrets();
    finish(std::move(run));
    EXPECT_EQ(model.message(), KeyManagerModel::generatedMessage);
    // The key opens with the passphrase typed before the clearing.
    EXPECT_NO_THROW(KeyTool::convert(key_test::quorlet, destination, "captured", "",
                                     PrivateKeyFormat::openssh, folder / "open.key", std::nullopt));
}

TEST_F(KeyManagerModelTest, CommentOverridesAreCheckedThenStoredAndCloseTheEditor)
{
    model.setCommentEditorPresented(true);
    EXPECT_EQ(profileErrorOf([&] { model.setCommentOverride("tab\there"); }), KeyTool::commentSentence);
    EXPECT_FALSE(model.commentOverride());
    EXPECT_TRUE(model.commentEditorPresented());
    EXPECT_FALSE(model.message());

    for (const std::optional<std::string> &comment :
         {std::optional<std::string>("work"), std::optional<std::string>(""), std::optional<std::string>()}) {
        model.setCommentEditorPresented(true);
        model.setMessage(std::nullopt);
        model.setCommentOverride(comment);
        EXPECT_EQ(model.commentOverride(), comment);
        EXPECT_FALSE(model.commentEditorPresented());
        EXPECT_EQ(model.message(), KeyManagerModel::commentChoiceMessage);
    }
}

TEST_F(KeyManagerModelTest, OperationsAskForTheirPanelsAndRunOnTheAnswer)
{
    std::vector<KeyFilePanel> asked;
    std::optional<fs::path> answer;
    model.showPanel = [&](const KeyFilePanel &panel, std::function<void(const fs::path &)> chosen) {
        asked.push_back(panel);
        if (answer)
            chosen(*answer);
    };
    const auto lastAsked = [&]() -> KeyFilePanel {
        return asked.empty() ? KeyFilePanel{KeyFilePanel::Purpose::open, "(none)", "", {}} : asked.back();
    };
    const std::vector<std::string> qkfFilters = {"QKF private key (*.qkf)", "All files (*)"};

    model.setAlgorithm(KeyAlgorithm::ecdsa);
    model.generate();
    EXPECT_EQ(lastAsked(),
              (KeyFilePanel{KeyFilePanel::Purpose::save, "Save private key", "id_ecdsa.qkf", qkfFilters}));
    model.setAlgorithm(KeyAlgorithm::ecdsa521);
    model.generate();
    EXPECT_EQ(lastAsked().proposedName, "id_ecdsa521.qkf");

    model.convert();
    model.savePublicKey();
    EXPECT_EQ(asked.size(), 2u) << "no source and no public key ask for nothing";

    model.inspect();
    EXPECT_EQ(lastAsked(), (KeyFilePanel{KeyFilePanel::Purpose::open, "Read public key", "", {}}));

    // An answered source panel takes the file and empties its passphrase, starting nothing.
    const fs::path source = existingKey("source.qkf");
    answer = source;
    model.setOldPassphrase("old");
    model.setMessage("earlier");
    model.chooseSource();
    EXPECT_EQ(lastAsked(), (KeyFilePanel{KeyFilePanel::Purpose::open, "Choose private key", "", {}}));
    EXPECT_EQ(model.source(), source);
    EXPECT_TRUE(model.oldPassphrase().empty());
    EXPECT_FALSE(model.message());
    EXPECT_FALSE(model.busy());

    answer.reset();
    model.setFormat(PrivateKeyFormat::openssh);
    model.convert();
    EXPECT_EQ(lastAsked(),
              (KeyFilePanel{KeyFilePanel::Purpose::save, "Save converted private key", "converted.key", {}}));
    model.setFormat(PrivateKeyFormat::qkfV2);
    model.convert();
    EXPECT_EQ(lastAsked().proposedName, "converted.qkf");

    // An answered Read Public Key panel starts the run.
    answer = source;
    model.inspect();
    EXPECT_TRUE(model.busy());
    ASSERT_TRUE(app_test::waitUntil([&] { return !model.busy(); }, std::chrono::seconds(30)));
    EXPECT_EQ(model.fileName(), "source.qkf");

    answer.reset();
    model.setPublicFormat(PublicKeyFormat::rfc4716);
    model.savePublicKey();
    EXPECT_EQ(lastAsked(),
              (KeyFilePanel{KeyFilePanel::Purpose::save, "Save public key", "ssh2_public_key.pub", {}}));
    model.setPublicFormat(PublicKeyFormat::authorizedKeys);
    model.savePublicKey();
    EXPECT_EQ(lastAsked().proposedName, "authorized_key.pub");
}

} // namespace
