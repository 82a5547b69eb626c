/*
 * KeyManagerModel: the SSH Keys window's state and operations, on the main thread and without
 * widgets. Generate, Convert, Read Public Key and Save Public Key are runs that take their inputs
 * by value (the passphrases in wiped buffers), hand each KeyTool step (key_tool.h) to a worker
 * thread and write the outcome back here. The operations that take a destination need no window;
 * the others first ask for a file through `showPanel`, which the window controller installs.
 * Published like AppModel: objectWillChange() before a change, the property's signal after.
 */
#pragma once

#include "kit/keys/key_choices.h"
#include "app/tasks/task.h"

#include "bytes/secret_bytes.h"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// A file dialog the model asks for: an existing file to open, or a name to save under.
struct KeyFilePanel {
    enum class Purpose { open, save };

    Purpose purpose = Purpose::open;
    std::string title;
    std::string proposedName; // save only
    std::vector<std::string> nameFilters; // Qt's "Label (*.ext)" form; empty: every file

    friend bool operator==(const KeyFilePanel &, const KeyFilePanel &) = default;
};

class KeyManagerModel : public QObject {
    Q_OBJECT

public:
    static constexpr char noKeySelected[] = "No key selected";
    static constexpr char protectionSentence[] =
        "Enter and confirm the same nonempty passphrase, or turn protection off.";
    static constexpr char busyCommentSentence[] =
        "Wait for the current key operation before editing its comment.";
    static constexpr char commentChoiceMessage[] =
        "Key comment choice applies on the next Generate or Convert.";
    static constexpr char generatedMessage[] =
        "Private key saved. Choose this QKF under SSH \u2192 Auth \u2192 Credentials to use it.";
    static constexpr char readMessage[] =
        "Public key ready for authorized_keys. The private key is unchanged.";
    static constexpr char convertedMessage[] =
        "Converted private key saved with the selected passphrase protection.";
    static constexpr int defaultRsaBits = 4096;

    // The key generator is quorlet in the folder `helperDirectory` names when a run starts.
    explicit KeyManagerModel(std::function<std::filesystem::path()> helperDirectory,
                             QObject *parent = nullptr);
    ~KeyManagerModel() override;

    // Published state. Every assignment emits objectWillChange() first and the change after.
    bool converting() const { return converting_; }
    void setConverting(bool converting);
    const std::optional<std::filesystem::path> &source() const { return source_; }
    void setSource(std::optional<std::filesystem::path> source);
    // The three secrets, as UTF-8 in wiped buffers.
    std::string_view oldPassphrase() const { return common::asText(oldPassphrase_.view()); }
    void setOldPassphrase(std::string_view passphrase);
    kit::PrivateKeyFormat format() const { return format_; }
    void setFormat(kit::PrivateKeyFormat format);
    // Written only by setCommentOverride.
    const std::optional<std::string> &commentOverride() const { return commentOverride_; }
    bool commentEditorPresented() const { return commentEditorPresented_; }
    void setCommentEditorPresented(bool presented);
    const std::string &fingerprint() const { return fingerprint_; }
    void setFingerprint(std::string fingerprint);
    kit::KeyAlgorithm algorithm() const { return algorithm_; }
    void setAlgorithm(kit::KeyAlgorithm algorithm);
    kit::QKFVersion qkfVersion() const { return qkfVersion_; }
    void setQkfVersion(kit::QKFVersion version);
    const std::string &rsaBitsText() const { return rsaBitsText_; }
    void setRsaBitsText(std::string text);
    bool protect() const { return protect_; }
    void setProtect(bool protect);
    std::string_view passphrase() const { return common::asText(passphrase_.view()); }
    void setPassphrase(std::string_view passphrase);
    std::string_view confirmation() const { return common::asText(confirmation_.view()); }
    void setConfirmation(std::string_view confirmation);
    bool busy() const { return busy_; }
    // The one-line authorized_keys text of the last key generated, converted or read.
    const std::string &publicKey() const { return publicKey_; }
    void setPublicKey(std::string key);
    kit::PublicKeyFormat publicFormat() const { return publicFormat_; }
    void setPublicFormat(kit::PublicKeyFormat format);
    const std::string &fileName() const { return fileName_; }
    void setFileName(std::string name);
    const std::optional<std::string> &message() const { return message_; }
    void setMessage(std::optional<std::string> message);

    // Derived values.
    std::filesystem::path executable() const;
    // The RSA size complaint, only while the algorithm is RSA.
    std::optional<std::string> rsaValidation() const;
    // The passphrase equals its confirmation under canonical equivalence and is not empty.
    bool passphrasesMatch() const;

    // Throws busyCommentSentence while a run is in progress and KeyTool's comment sentence for
    // a refused comment, changing nothing; otherwise stores it, closes the editor and says so.
    void setCommentOverride(std::optional<std::string> comment);
    void clearSecrets();

    // Asks for a file, then runs on the answer; nothing without a panel presenter.
    void generate();
    void inspect();
    void chooseSource();
    void convert();
    void savePublicKey();
    // How the panels are shown: `chosen` gets the path of an accepted dialog, never called for
    // a cancelled one. The window controller sets it.
    std::function<void(const KeyFilePanel &, std::function<void(const std::filesystem::path &)>)> showPanel;
    // The panels the operations above ask for.
    KeyFilePanel generatePanel() const;
    KeyFilePanel convertPanel() const;
    KeyFilePanel savePublicKeyPanel() const;

    // The runs. Each refuses as its checks say, or is busy until its last step has written its
    // outcome; awaiting the task is optional.
    Task<> generate(std::filesystem::path destination);
    Task<> convert(std::filesystem::path destination);
    Task<> readPublicKey(std::filesystem::path source);
    Task<> exportPublicKey(std::filesystem::path destination);

signals:
    void objectWillChange();
    void convertingChanged();
    void sourceChanged();
    void oldPassphraseChanged();
    void formatChanged();
    void commentOverrideChanged();
    void commentEditorPresentedChanged();
    void fingerprintChanged();
    void algorithmChanged();
    void qkfVersionChanged();
    void rsaBitsTextChanged();
    void protectChanged();
    void passphraseChanged();
    void confirmationChanged();
    void busyChanged();
    void publicKeyChanged();
    void publicFormatChanged();
    void fileNameChanged();
    void messageChanged();

private:
    void setBusy(bool busy);
    // Sets the protection sentence when it fails.
    bool validateProtection();
    // The passphrase a Generate or Convert writes with: empty while protection is off.
    common::SecretBytes newPassphrase() const;
    int rsaBits() const;
    void startRun();
    // The two worker steps of Generate, Convert and Read Public Key: the one-line public key,
    // then the fingerprint, given that line.
    struct KeySteps {
        std::function<std::string()> key;
        std::function<std::string(const std::string &publicKey)> fingerprint;
    };
    // A run that writes a private key used the secrets and empties them at its end; a read keeps
    // them and, when it fails, empties both texts.
    enum class KeyRun { writesPrivateKey, readsPublicKey };
    // Both steps in turn, then `file`'s name and `message`; the first failure ends the run.
    Task<> runKeySteps(KeySteps steps, std::filesystem::path file, std::string message, KeyRun kind);
    // A failed step's end: its text, the secrets emptied when the run used them, idle.
    void fail(const std::string &error, bool usedSecrets);
    // Shows the panel; an accepted path goes to `then` while the model still exists.
    void ask(const KeyFilePanel &panel,
             std::function<void(KeyManagerModel &, const std::filesystem::path &)> then);

    std::function<std::filesystem::path()> helperDirectory_;
    bool converting_ = false;
    std::optional<std::filesystem::path> source_;
    common::SecretBytes oldPassphrase_;
    kit::PrivateKeyFormat format_ = kit::PrivateKeyFormat::qkf;
    std::optional<std::string> commentOverride_;
    bool commentEditorPresented_ = false;
    std::string fingerprint_;
    kit::KeyAlgorithm algorithm_ = kit::KeyAlgorithm::ed25519;
    kit::QKFVersion qkfVersion_ = kit::QKFVersion::current;
    std::string rsaBitsText_ = "4096";
    bool protect_ = true;
    common::SecretBytes passphrase_;
    common::SecretBytes confirmation_;
    bool busy_ = false;
    std::string publicKey_;
    kit::PublicKeyFormat publicFormat_ = kit::PublicKeyFormat::authorizedKeys;
    std::string fileName_ = noKeySelected;
    std::optional<std::string> message_;
};

// The whole text as a base-10 signed 64-bit number: an optional "+" or "-", then digits only.
std::optional<std::int64_t> parseRsaBits(std::string_view text);

} // namespace app
