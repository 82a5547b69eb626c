/*
 * KeyManagerModel (key_manager_model.h): the published state, the checks on the form, the panels
 * and the four runs. A run's steps go to worker threads through onWorkerThread with copies of
 * their inputs; the task may outlive the model, so it holds the model weakly across each wait.
 */
#include "app/keys/key_manager_model.h"

#include "app/keys/key_tool.h"
#include "app/model/helper_programs.h"
#include "app/tasks/worker_call.h"
#include "app/ui/published.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <QPointer>

#include <cctype>
#include <charconv>
#include <climits>

namespace app {

namespace {

const KeyFilePanel inspectPanel{
    .purpose = KeyFilePanel::Purpose::open,
    .title = "Read public key",
    .proposedName = "",
    .nameFilters = {},
};
const KeyFilePanel sourcePanel{
    .purpose = KeyFilePanel::Purpose::open,
    .title = "Choose private key",
    .proposedName = "",
    .nameFilters = {},
};

// What one worker step gave: its result, or the text of its error.
template <typename T>
struct StepOutcome {
    std::optional<T> value;
    std::string error;
};

// Runs `call` on a worker thread; touches no model, so the caller checks its own is still there.
template <typename Call>
auto onWorker(Call call) -> Task<StepOutcome<std::invoke_result_t<Call>>>
{
    StepOutcome<std::invoke_result_t<Call>> outcome;
    try {
        Task<std::invoke_result_t<Call>> work = onWorkerThread(std::move(call));
        outcome.value = co_await work;
    } catch (const std::exception &error) {
        outcome.error = error.what(); // a ProfileError's is its sentence
    }
    co_return outcome;
}

std::string lastComponent(const std::filesystem::path &path) { return path.filename().string(); }

} // namespace

std::optional<std::int64_t> parseRsaBits(std::string_view text)
{
    const bool plus = text.starts_with('+');
    if (plus)
        text.remove_prefix(1);
    const std::string_view digits = !plus && text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front())))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

KeyManagerModel::KeyManagerModel(std::function<std::filesystem::path()> helperDirectory, QObject *parent)
    : QObject(parent), helperDirectory_(std::move(helperDirectory))
{
}

KeyManagerModel::~KeyManagerModel() = default;

void KeyManagerModel::setConverting(bool converting)
{
    publish(*this, converting_, converting, &KeyManagerModel::convertingChanged);
}

void KeyManagerModel::setSource(std::optional<std::filesystem::path> source)
{
    publish(*this, source_, std::move(source), &KeyManagerModel::sourceChanged);
}

void KeyManagerModel::setOldPassphrase(std::string_view passphrase)
{
    publishSecret(*this, oldPassphrase_, passphrase, &KeyManagerModel::oldPassphraseChanged);
}

void KeyManagerModel::setFormat(kit::PrivateKeyFormat format)
{
    publish(*this, format_, format, &KeyManagerModel::formatChanged);
}

void KeyManagerModel::setCommentEditorPresented(bool presented)
{
    publish(*this, commentEditorPresented_, presented, &KeyManagerModel::commentEditorPresentedChanged);
}

void KeyManagerModel::setFingerprint(std::string fingerprint)
{
    publish(*this, fingerprint_, std::move(fingerprint), &KeyManagerModel::fingerprintChanged);
}

void KeyManagerModel::setAlgorithm(kit::KeyAlgorithm algorithm)
{
    publish(*this, algorithm_, algorithm, &KeyManagerModel::algorithmChanged);
}

void KeyManagerModel::setQkfVersion(kit::QKFVersion version)
{
    publish(*this, qkfVersion_, version, &KeyManagerModel::qkfVersionChanged);
}

void KeyManagerModel::setRsaBitsText(std::string text)
{
    publish(*this, rsaBitsText_, std::move(text), &KeyManagerModel::rsaBitsTextChanged);
}

void KeyManagerModel::setProtect(bool protect)
{
    publish(*this, protect_, protect, &KeyManagerModel::protectChanged);
}

void KeyManagerModel::setPassphrase(std::string_view passphrase)
{
    publishSecret(*this, passphrase_, passphrase, &KeyManagerModel::passphraseChanged);
}

void KeyManagerModel::setConfirmation(std::string_view confirmation)
{
    publishSecret(*this, confirmation_, confirmation, &KeyManagerModel::confirmationChanged);
}

void KeyManagerModel::setBusy(bool busy) { publish(*this, busy_, busy, &KeyManagerModel::busyChanged); }

void KeyManagerModel::setPublicKey(std::string key)
{
    publish(*this, publicKey_, std::move(key), &KeyManagerModel::publicKeyChanged);
}

void KeyManagerModel::setPublicFormat(kit::PublicKeyFormat format)
{
    publish(*this, publicFormat_, format, &KeyManagerModel::publicFormatChanged);
}

void KeyManagerModel::setFileName(std::string name)
{
    publish(*this, fileName_, std::move(name), &KeyManagerModel::fileNameChanged);
}

void KeyManagerModel::setMessage(std::optional<std::string> message)
{
    publish(*this, message_, std::move(message), &KeyManagerModel::messageChanged);
}

std::filesystem::path KeyManagerModel::executable() const { return helperDirectory_() / quorletName; }

std::optional<std::string> KeyManagerModel::rsaValidation() const
{
    if (algorithm_ != kit::KeyAlgorithm::rsa)
        return std::nullopt;
    const std::optional<std::int64_t> bits = parseRsaBits(rsaBitsText_);
    if (bits && *bits >= KeyTool::rsaMinimumBits && *bits <= KeyTool::rsaMaximumBits &&
        *bits % KeyTool::rsaBitsStep == 0)
        return std::nullopt;
    return KeyTool::rsaBitsSentence;
}

bool KeyManagerModel::passphrasesMatch() const
{
    return !passphrase_.empty() && kit::text::canonicallyEqual(passphrase(), confirmation());
}

bool KeyManagerModel::validateProtection()
{
    if (!protect_ || passphrasesMatch())
        return true;
    setMessage(protectionSentence);
    return false;
}

common::SecretBytes KeyManagerModel::newPassphrase() const
{
    return protect_ ? passphrase_ : common::SecretBytes();
}

// Only RSA reads the size; the other algorithms get the parsed text all the same.
int KeyManagerModel::rsaBits() const
{
    const std::optional<std::int64_t> bits = parseRsaBits(rsaBitsText_);
    return bits && *bits >= INT_MIN && *bits <= INT_MAX ? static_cast<int>(*bits) : defaultRsaBits;
}

void KeyManagerModel::setCommentOverride(std::optional<std::string> comment)
{
    if (busy_)
        throw kit::ProfileError(busyCommentSentence);
    KeyTool::validateComment(comment);
    publish(*this, commentOverride_, std::move(comment), &KeyManagerModel::commentOverrideChanged);
    setCommentEditorPresented(false);
    setMessage(commentChoiceMessage);
}

void KeyManagerModel::clearSecrets()
{
    setPassphrase({});
    setConfirmation({});
    setOldPassphrase({});
}

void KeyManagerModel::startRun()
{
    setBusy(true);
    setMessage(std::nullopt);
}

void KeyManagerModel::fail(const std::string &error, bool usedSecrets)
{
    setMessage(error);
    if (usedSecrets)
        clearSecrets();
    setBusy(false);
}

KeyFilePanel KeyManagerModel::generatePanel() const
{
    return {
        .purpose = KeyFilePanel::Purpose::save,
        .title = "Save private key",
        .proposedName = "id_" + std::string(kit::rowOf(algorithm_).caseName) + ".qkf",
        .nameFilters = {"QKF private key (*.qkf)", "All files (*)"},
    };
}

KeyFilePanel KeyManagerModel::convertPanel() const
{
    return {
        .purpose = KeyFilePanel::Purpose::save,
        .title = "Save converted private key",
        .proposedName = format_ == kit::PrivateKeyFormat::openssh ? "converted.key" : "converted.qkf",
        .nameFilters = {},
    };
}

KeyFilePanel KeyManagerModel::savePublicKeyPanel() const
{
    return {
        .purpose = KeyFilePanel::Purpose::save,
        .title = "Save public key",
        .proposedName =
            publicFormat_ == kit::PublicKeyFormat::rfc4716 ? "ssh2_public_key.pub" : "authorized_key.pub",
        .nameFilters = {},
    };
}

void KeyManagerModel::ask(const KeyFilePanel &panel,
                          std::function<void(KeyManagerModel &, const std::filesystem::path &)> then)
{
    if (!showPanel)
        return;
    showPanel(panel, [model = QPointer<KeyManagerModel>(this),
                      then = std::move(then)](const std::filesystem::path &path) {
        if (model)
            then(*model, path);
    });
}

void KeyManagerModel::generate()
{
    ask(generatePanel(),
        [](KeyManagerModel &model, const std::filesystem::path &path) { model.generate(path); });
}

void KeyManagerModel::inspect()
{
    ask(inspectPanel,
        [](KeyManagerModel &model, const std::filesystem::path &path) { model.readPublicKey(path); });
}

void KeyManagerModel::chooseSource()
{
    ask(sourcePanel, [](KeyManagerModel &model, const std::filesystem::path &path) {
        model.setSource(path);
        model.setOldPassphrase({});
        model.setMessage(std::nullopt);
    });
}

void KeyManagerModel::convert()
{
    if (!source_)
        return;
    ask(convertPanel(),
        [](KeyManagerModel &model, const std::filesystem::path &path) { model.convert(path); });
}

void KeyManagerModel::savePublicKey()
{
    if (publicKey_.empty() || busy_)
        return;
    ask(savePublicKeyPanel(),
        [](KeyManagerModel &model, const std::filesystem::path &path) { model.exportPublicKey(path); });
}

Task<> KeyManagerModel::generate(std::filesystem::path destination)
{
    if (busy_ || !validateProtection())
        co_return;
    if (std::optional<std::string> complaint = rsaValidation()) {
        setMessage(std::move(complaint));
        co_return;
    }
    const std::filesystem::path executable = this->executable();
    KeySteps steps{
        .key =
            [executable, algorithm = algorithm_, passphrase = newPassphrase(), comment = commentOverride_,
             version = qkfVersion_, bits = rsaBits(), destination] {
                return KeyTool::generate(executable, algorithm, common::asText(passphrase.view()),
                                         destination, comment, version, bits);
            },
        .fingerprint = [executable, destination](
                           const std::string &) { return KeyTool::fingerprint(executable, destination); },
    };
    Task<> run = runKeySteps(std::move(steps), destination, generatedMessage, KeyRun::writesPrivateKey);
    co_await run;
}

Task<> KeyManagerModel::convert(std::filesystem::path destination)
{
    if (!source_ || busy_ || !validateProtection())
        co_return;
    const std::filesystem::path executable = this->executable();
    KeySteps steps{
        .key =
            [executable, source = *source_, oldPassphrase = oldPassphrase_, passphrase = newPassphrase(),
             format = format_, destination, comment = commentOverride_] {
                return KeyTool::convert(executable, source, common::asText(oldPassphrase.view()),
                                        common::asText(passphrase.view()), format, destination, comment);
            },
        // From the public key text, not from the file just written.
        .fingerprint =
            [executable](const std::string &publicKey) {
                return KeyTool::publicFingerprint(executable, publicKey);
            },
    };
    Task<> run = runKeySteps(std::move(steps), destination, convertedMessage, KeyRun::writesPrivateKey);
    co_await run;
}

Task<> KeyManagerModel::readPublicKey(std::filesystem::path source)
{
    const std::filesystem::path executable = this->executable();
    KeySteps steps{
        .key = [executable, source] { return KeyTool::publicKey(executable, source); },
        .fingerprint = [executable,
                        source](const std::string &) { return KeyTool::fingerprint(executable, source); },
    };
    Task<> run = runKeySteps(std::move(steps), source, readMessage, KeyRun::readsPublicKey);
    co_await run;
}

Task<> KeyManagerModel::runKeySteps(KeySteps steps, std::filesystem::path file, std::string message,
                                    KeyRun kind)
{
    const QPointer<KeyManagerModel> self(this);
    startRun();
    const bool usedSecrets = kind == KeyRun::writesPrivateKey;
    const auto failed = [this, usedSecrets](const std::string &error) {
        // A read that fails empties both texts; the file name stays.
        if (!usedSecrets) {
            setPublicKey({});
            setFingerprint({});
        }
        fail(error, usedSecrets);
    };

    Task<StepOutcome<std::string>> made = onWorker(std::move(steps.key));
    StepOutcome<std::string> key = co_await made;
    if (!self)
        co_return;
    if (!key.value) {
        failed(key.error);
        co_return;
    }
    setPublicKey(std::move(*key.value));

    Task<StepOutcome<std::string>> measured = onWorker(
        [fingerprint = std::move(steps.fingerprint), line = publicKey_] { return fingerprint(line); });
    StepOutcome<std::string> fingerprint = co_await measured;
    if (!self)
        co_return;
    if (!fingerprint.value) {
        failed(fingerprint.error);
        co_return;
    }
    setFingerprint(std::move(*fingerprint.value));
    setFileName(lastComponent(file));
    setMessage(std::move(message));
    if (usedSecrets)
        clearSecrets();
    setBusy(false);
}

Task<> KeyManagerModel::exportPublicKey(std::filesystem::path destination)
{
    if (publicKey_.empty() || busy_)
        co_return;
    const kit::PublicKeyFormat format = publicFormat_;
    auto save = [executable = executable(), line = publicKey_, format, destination] {
        KeyTool::exportPublicKey(executable, line, format, destination);
        return true;
    };
    const QPointer<KeyManagerModel> self(this);
    startRun();

    Task<StepOutcome<bool>> saving = onWorker(std::move(save));
    StepOutcome<bool> saved = co_await saving;
    if (!self)
        co_return;
    setMessage(saved.value ? "Public key saved as " + std::string(kit::rowOf(format).raw) +
                                 ". No private key data was exported."
                           : saved.error);
    setBusy(false);
}

} // namespace app
