/*
 * KeyManagerView: the whole content of the SSH Keys window over one KeyManagerModel
 * (key_manager_model.h). It keeps no state: every control shows a model property and writes it
 * back when the user edits it, or calls a model operation; refresh() applies the enablement and
 * visibility rules after each change. It opens the comment sheet (key_comment_editor.h) while
 * the model asks for it, and registers its layout probes when probing is on.
 */
#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace app {

class KeyCommentEditor;
class KeyManagerModel;
class OneLineLabel;

class KeyManagerView : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 640;
    static constexpr int contentHeight = 656;

    static constexpr char previewPlaceholder[] = "Generate a key or choose an existing key file.";

    explicit KeyManagerView(KeyManagerModel &model, QWidget *parent = nullptr);

    // The controls, for the window's tests and captures.
    struct Controls {
        QPushButton *comment;
        QTabWidget *tabs;
        QComboBox *algorithm;
        QLabel *rsaLabel;
        QLineEdit *rsaBits;
        QComboBox *qkfVersion;
        QLabel *generateHint;
        OneLineLabel *source;
        QPushButton *chooseSource;
        QLineEdit *oldPassphrase;
        QComboBox *format;
        QLabel *convertHelp;
        QGroupBox *protection;
        QCheckBox *protect;
        QLineEdit *passphrase;
        QLineEdit *confirmation;
        QLabel *protectionHelp;
        QPushButton *action;
        OneLineLabel *fileName;
        QPushButton *readPublicKey;
        QComboBox *publicFormat;
        QPlainTextEdit *preview;
        QLineEdit *fingerprint;
        QWidget *publicButtons;
        QPushButton *copyPublicKey;
        QPushButton *savePublicKey;
        QProgressBar *spinner;
        QLabel *working;
        QLabel *status;
        QWidget *sections[6];
    };
    const Controls &controls() const { return controls_; }
    // The comment sheet while it is shown.
    KeyCommentEditor *commentSheet() const;

    // The action button may start its run (the model checks again).
    bool actionEnabled() const;

private:
    QWidget *heading();
    QWidget *generateTab();
    QWidget *convertTab();
    QWidget *protectionGroup();
    QWidget *keyFileRow();
    QWidget *publicSection();
    void connectControls();
    void refresh();
    void refreshGenerate();
    void refreshConvert();
    void refreshProtection();
    void refreshPublic();
    void showOrHideSheet();

    KeyManagerModel &model_;
    Controls controls_{};
    QPointer<KeyCommentEditor> sheet_;
};

} // namespace app
