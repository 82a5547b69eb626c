/*
 * FileTransferView: the File Transfer window's form over its FileTransferModel, 640 x 720:
 * the "SSH connection" and "Files over SFTP" groups, the Start and Cancel buttons with the
 * progress indicator, the message line and the note. Every control writes the model and every
 * button calls it; the rules of file_transfer_form.h give the texts and the visible rows, and
 * the whole form is disabled while the transfer is active. Its layout registers as
 * "transfer-content", and its window hook leaves no control focused when the window opens.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace app {

class FileTransferModel;
class OneLineLabel;

class FileTransferView : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 640;
    static constexpr int contentHeight = 720;

    explicit FileTransferView(FileTransferModel &model, QWidget *parent = nullptr);

    // The controls, for the window's tests and captures.
    struct Controls {
        QGroupBox *connection;
        OneLineLabel *destination;
        QPushButton *useConfiguration;
        QGroupBox *files;
        QComboBox *direction;
        QLabel *contentsLabel;
        QComboBox *contents;
        QLabel *saveToLabel;
        QComboBox *saveTo;
        QLabel *conflictsLabel;
        QComboBox *conflicts;
        QLabel *localLabel;
        OneLineLabel *localSummary;
        QPushButton *browse;
        QWidget *batchSection;
        QLabel *batchLabel;
        QPlainTextEdit *batchEditor;
        QLabel *batchHint;
        QWidget *fieldSection;
        QLabel *fieldLabel;
        QLineEdit *remoteField;
        QCheckBox *preserveTimes;
        QCheckBox *keepPartial;
        QLabel *destinationHelp;
        QLabel *pathHelp;
        QPushButton *start;
        QPushButton *cancel;
        QProgressBar *progress;
        QLabel *message;
        QLabel *note;
    };
    const Controls &controls() const { return controls_; }

private:
    QGroupBox *connectionGroup();
    QGroupBox *filesGroup();
    QWidget *pickerGrid(QWidget *parent);
    QWidget *localRow(QWidget *parent);
    QWidget *batchSection(QWidget *parent);
    QWidget *fieldSection(QWidget *parent);
    QWidget *buttonRow();
    void connectControls();
    void refresh();
    void refreshPickers();
    void refreshLocalSide();
    void refreshRemoteSide();

    FileTransferModel &model_;
    Controls controls_{};
};

} // namespace app
