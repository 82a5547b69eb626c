/*
 * ManagedAgentView: the SSH Agent window's content over the one ManagedAgent (managed_agent.h),
 * eleven items in a vertical scroll area: title and status, the agent's buttons, the expiry
 * switch and captions, the identity table and its row, the "Load keys" group, the per-file
 * results, the lock group and the message. It keeps no agent state: each control shows an agent
 * property and writes it back when the user edits it, or starts one agent operation; refresh()
 * applies the enablement and visibility rules after every change. Layout probes are registered
 * only while probing is on.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace app {

class ManagedAgent;
class OneLineLabel;

class ManagedAgentView : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 640;
    static constexpr int contentHeight = 752;

    explicit ManagedAgentView(ManagedAgent &model, QWidget *parent = nullptr);

    // The controls, for the window's tests and captures.
    struct Controls {
        QScrollArea *scroll;
        QWidget *content;
        QLabel *status;
        QPushButton *start;
        QPushButton *stop;
        QPushButton *refresh;
        QProgressBar *spinner;
        QPushButton *stopLoading;
        QCheckBox *allowWithoutExpiry;
        QLabel *withoutExpiryCaption;
        QTableWidget *identities;
        QWidget *identityRow;
        QPushButton *removeSelected;
        QPushButton *removeAll;
        QPushButton *savePublicKey;
        QGroupBox *load;
        QWidget *loadStack;
        OneLineLabel *sources;
        QPushButton *chooseKeys;
        QCheckBox *loadCertificate;
        QWidget *certificateRow;
        QLineEdit *certificatePath;
        QPushButton *browse;
        QLabel *certificateHelp;
        QLineEdit *passphrase;
        QComboBox *lifetime;
        QLineEdit *seconds;
        QPushButton *add;
        QCheckBox *confirmEachUse;
        QLabel *lifetimeHelp;
        QLabel *untilStopHelp;
        QLabel *loadHelp;
        QWidget *results;
        QToolButton *resultsToggle;
        QScrollArea *resultLines;
        QGroupBox *lock;
        QLineEdit *lockPassword;
        QLineEdit *lockConfirmation;
        QPushButton *lockButton;
        QLabel *message;
    };
    const Controls &controls() const { return controls_; }

private:
    QWidget *titleRow();
    QWidget *agentRow();
    QWidget *identityTable();
    QWidget *identityButtons();
    QWidget *loadGroup();
    QWidget *certificateRow(QWidget *parent);
    QWidget *lifetimeRow(QWidget *parent);
    QWidget *resultsGroup();
    QWidget *lockGroup();
    void connectControls();
    void connectAgentRow();
    void connectLoadGroup();
    void refresh();
    void refreshLoadGroup();
    void refreshLockGroup();
    void showIdentities();
    void showSelection();
    void showResults();
    void takeSelection();

    ManagedAgent &model_;
    Controls controls_{};
    QVBoxLayout *resultLayout_ = nullptr;
};

} // namespace app
