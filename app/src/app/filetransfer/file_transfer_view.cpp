/*
 * Building the File Transfer form (file_transfer_view.h): the groups and rows in one column, the
 * bindings of each control to the model, and refresh(), which shows the model and the form's
 * rules again after every change. Fields are written only when their text differs, so typing
 * keeps its cursor; the user's edits come back through textEdited, activated and clicked,
 * which programmatic changes do not send (the batch editor's own change is compared first).
 */
#include "app/filetransfer/file_transfer_view.h"

#include "app/config/window_hook.h"
#include "app/ui/window_style.h"
#include "app/filetransfer/file_transfer_form.h"
#include "app/filetransfer/file_transfer_model.h"
#include "app/ui/one_line_label.h"
#include "app/ui/text_styles.h"
#include "app/ui/tool_window_controls.h"
#include "app/layout/grid_probe_tracker.h"
#include "app/layout/plain_tool_tip.h"

#include "kit/base/tabled_enum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr int padding = 20;
constexpr int itemSpacing = 16;
constexpr int rowSpacing = 8;
constexpr int batchEditorHeight = 72;
constexpr int monospacedBodySize = 13;
constexpr int messageLines = 2;

constexpr char snapshotNote[] =
    "Uses a snapshot of Configuration, including username, QKF, agent and proxy preferences.";
constexpr char timesNote[] = "Applies to files, including files inside folders. Folder times are "
                             "not preserved. Downloaded files remain private (0600).";
constexpr char keepPartialTooltip[] =
    "Use Restart Session in the open transfer terminal to resume. Uploads require an exact remote "
    "file path and leave partial data on the server.";

// A pop-up picker kept at its natural size, its own title hidden but read by accessibility.
QComboBox *picker(const char *title, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setAccessibleName(QString::fromUtf8(title));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

// Shows these items, replacing them only when they differ, with `current` chosen.
void showItems(QComboBox *combo, const QStringList &items, int current)
{
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown.append(combo->itemText(i));
    if (shown != items) {
        combo->clear();
        combo->addItems(items);
    }
    if (combo->currentIndex() != current)
        combo->setCurrentIndex(current);
}

} // namespace

FileTransferView::FileTransferView(FileTransferModel &model, QWidget *parent) : QWidget(parent), model_(model)
{
    setFixedSize(contentWidth, contentHeight);
    QVBoxLayout *column = toolColumn(this, padding, itemSpacing);
    gridProbe(this, "transfer-content", "transfer-content");
    gridArea(this, "transfer-content", 0);

    column->addWidget(connectionGroup());
    column->addWidget(filesGroup());
    column->addWidget(buttonRow());
    controls_.message = styledLabel(TextStyle::callout, true, this);
    controls_.message->setWordWrap(true);
    controls_.message->setMaximumHeight(controls_.message->fontMetrics().lineSpacing() * messageLines);
    controls_.message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(controls_.message);
    controls_.note = captionLabel(this);
    column->addWidget(controls_.note);
    column->addStretch(1);
    WindowHook::attach(this);

    connectControls();
    refresh();
}

QGroupBox *FileTransferView::connectionGroup()
{
    auto *group = new QGroupBox(tr("SSH connection"), this);
    QVBoxLayout *rows = toolColumn(group, rowSpacing, rowSpacing);
    controls_.connection = group;
    controls_.destination = new OneLineLabel(group);
    controls_.useConfiguration = new QPushButton(tr("Use Configuration"), group);
    rows->addWidget(controls_.destination);
    rows->addWidget(captionLabel(group, snapshotNote));
    rows->addWidget(controls_.useConfiguration, 0, Qt::AlignLeft);
    return group;
}

QGroupBox *FileTransferView::filesGroup()
{
    auto *group = new QGroupBox(tr("Files over SFTP"), this);
    QVBoxLayout *rows = toolColumn(group, rowSpacing, rowSpacing);
    controls_.files = group;
    rows->addWidget(pickerGrid(group));
    controls_.localLabel = plainLabel({}, group);
    rows->addWidget(controls_.localLabel);
    rows->addWidget(localRow(group));
    rows->addWidget(batchSection(group));
    rows->addWidget(fieldSection(group));
    controls_.preserveTimes = new QCheckBox(tr("Preserve file modification times"), group);
    rows->addWidget(controls_.preserveTimes);
    rows->addWidget(captionLabel(group, timesNote));
    controls_.keepPartial = new QCheckBox(tr("Keep partial file for resume"), group);
    controls_.keepPartial->setToolTip(tr(keepPartialTooltip));
    rows->addWidget(controls_.keepPartial);
    controls_.destinationHelp = captionLabel(group);
    controls_.pathHelp = captionLabel(group);
    rows->addWidget(controls_.destinationHelp);
    rows->addWidget(controls_.pathHelp);
    return group;
}

QWidget *FileTransferView::pickerGrid(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(rowSpacing);
    grid->setVerticalSpacing(rowSpacing);
    grid->setColumnStretch(2, 1);
    const auto addRow = [&](int row, const char *label, const char *title, QLabel *&labelWidget,
                            QComboBox *&combo) {
        labelWidget = plainLabel({}, widget);
        labelWidget->setText(QString::fromUtf8(label));
        combo = picker(title, widget);
        labelWidget->setBuddy(combo);
        grid->addWidget(labelWidget, row, 0);
        grid->addWidget(combo, row, 1, Qt::AlignLeft);
    };
    QLabel *directionLabel;
    addRow(0, "Direction", "Direction", directionLabel, controls_.direction);
    controls_.direction->addItems(caseTitles<kit::TransferDirection>());
    addRow(1, "Transfer", "Transfer contents", controls_.contentsLabel, controls_.contents);
    addRow(2, "Save to", "Save to", controls_.saveToLabel, controls_.saveTo);
    addRow(3, "If a file exists", "If a file exists", controls_.conflictsLabel, controls_.conflicts);
    controls_.conflicts->addItems(caseTitles<kit::DownloadConflictPolicy>());
    return widget;
}

QWidget *FileTransferView::localRow(QWidget *parent)
{
    QHBoxLayout *row;
    QWidget *widget = toolRow(parent, row);
    controls_.localSummary = new OneLineLabel(widget, Qt::ElideMiddle);
    controls_.browse = new QPushButton(tr("Browse\u2026"), widget);
    row->addWidget(controls_.localSummary, 1, Qt::AlignVCenter);
    row->addWidget(controls_.browse, 0, Qt::AlignVCenter);
    return widget;
}

QWidget *FileTransferView::batchSection(QWidget *parent)
{
    auto *section = new QWidget(parent);
    QVBoxLayout *rows = toolColumn(section, 0, rowSpacing);
    controls_.batchSection = section;
    controls_.batchLabel = plainLabel({}, section);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(monospacedBodySize);
    controls_.batchEditor = new QPlainTextEdit(section);
    controls_.batchEditor->setFont(mono);
    controls_.batchEditor->setFixedHeight(batchEditorHeight);
    controls_.batchEditor->setFrameShape(QFrame::NoFrame);
    controls_.batchEditor->setTabChangesFocus(true);
    followPalette(controls_.batchEditor, [editor = QPointer<QPlainTextEdit>(controls_.batchEditor)] {
        if (editor)
            editor->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; }")
                                      .arg(separatorColor(editor->palette()).name()));
    });
    controls_.batchHint = captionLabel(section);
    rows->addWidget(controls_.batchLabel);
    rows->addWidget(controls_.batchEditor);
    rows->addWidget(controls_.batchHint);
    return section;
}

QWidget *FileTransferView::fieldSection(QWidget *parent)
{
    auto *section = new QWidget(parent);
    QVBoxLayout *rows = toolColumn(section, 0, rowSpacing);
    controls_.fieldSection = section;
    controls_.fieldLabel = plainLabel({}, section);
    controls_.remoteField = new QLineEdit(section);
    controls_.fieldLabel->setBuddy(controls_.remoteField);
    rows->addWidget(controls_.fieldLabel);
    rows->addWidget(controls_.remoteField);
    return section;
}

QWidget *FileTransferView::buttonRow()
{
    QHBoxLayout *row;
    QWidget *widget = toolRow(this, row);
    controls_.start = new QPushButton(tr("Start Transfer"), widget);
    controls_.cancel = new QPushButton(tr("Cancel Transfer"), widget);
    controls_.progress = busyIndicator(widget);
    for (QWidget *item : {static_cast<QWidget *>(controls_.start), static_cast<QWidget *>(controls_.cancel),
                          static_cast<QWidget *>(controls_.progress)})
        row->addWidget(item, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return widget;
}

void FileTransferView::connectControls()
{
    FileTransferModel &model = model_;
    const Controls &c = controls_;
    connect(c.useConfiguration, &QPushButton::clicked, &model, &FileTransferModel::useConfiguration);
    bindCases<kit::TransferDirection>(c.direction, &model, [&model](kit::TransferDirection direction) {
        chooseDirection(model, direction);
    });
    connect(c.contents, &QComboBox::activated, &model, [&model](int index) {
        const std::vector<TransferContents> options = contentsOptions(model.direction());
        if (index >= 0 && static_cast<std::size_t>(index) < options.size())
            chooseContents(model, options[static_cast<std::size_t>(index)]);
    });
    connect(c.saveTo, &QComboBox::activated, &model,
            [&model](int index) { chooseSaveTo(model, index == 1); });
    bindCases<kit::DownloadConflictPolicy>(c.conflicts, &model, [&model](kit::DownloadConflictPolicy policy) {
        model.setDownloadConflictPolicy(policy);
    });
    connect(c.browse, &QPushButton::clicked, &model, &FileTransferModel::chooseLocalFile);
    connect(c.remoteField, &QLineEdit::textEdited, &model,
            [&model](const QString &text) { model.setRemotePath(text.toStdString()); });
    connect(c.batchEditor, &QPlainTextEdit::textChanged, &model,
            [&model, editor = c.batchEditor] { model.setRemotePath(editor->toPlainText().toStdString()); });
    connect(c.preserveTimes, &QCheckBox::clicked, &model, &FileTransferModel::setPreserveFileTimes);
    connect(c.keepPartial, &QCheckBox::clicked, &model, &FileTransferModel::setKeepPartial);
    connect(c.start, &QPushButton::clicked, &model, &FileTransferModel::start);
    connect(c.cancel, &QPushButton::clicked, &model, &FileTransferModel::cancel);
    connect(&model, &FileTransferModel::changed, this, &FileTransferView::refresh);
}

void FileTransferView::refresh()
{
    const Controls &c = controls_;
    const bool active = model_.isTransferActive();
    c.connection->setEnabled(!active);
    c.files->setEnabled(!active);
    c.destination->setFullText(toolText(destination(model_)));
    c.destination->setToolTip(plainToolTip(model_.profile().host));
    refreshPickers();
    refreshLocalSide();
    refreshRemoteSide();
    c.preserveTimes->setChecked(model_.preserveFileTimes());
    c.keepPartial->setVisible(model_.canKeepPartial());
    c.keepPartial->setChecked(model_.keepPartial());
    c.destinationHelp->setText(toolText(destinationHelp(model_)));
    c.pathHelp->setText(toolText(pathHelp(model_)));
    c.start->setEnabled(!active && model_.localFile().has_value());
    c.cancel->setEnabled(active);
    c.progress->setVisible(active);
    c.message->setText(toolText(model_.message()));
    c.message->setToolTip(plainToolTip(model_.message()));
    c.note->setText(toolText(transferNote(model_)));
}

void FileTransferView::refreshPickers()
{
    const Controls &c = controls_;
    const kit::TransferDirection direction = model_.direction();
    showItems(c.direction, caseTitles<kit::TransferDirection>(), caseIndex(direction));

    QStringList titles;
    const std::vector<TransferContents> options = contentsOptions(direction);
    for (TransferContents option : options)
        titles.append(toolText(contentsTitle(option, direction)));
    const auto chosen = std::find(options.begin(), options.end(), contents(model_));
    showItems(c.contents, titles, static_cast<int>(chosen - options.begin()));

    const bool download = direction == kit::TransferDirection::download;
    c.saveToLabel->setVisible(download);
    c.saveTo->setVisible(download);
    showItems(c.saveTo, {toolText(newDestinationTitle(model_)), tr("Existing folder")},
              savesIntoExistingFolder(model_) ? 1 : 0);
    const bool conflicts = download && model_.downloadConflictPolicy().has_value();
    c.conflictsLabel->setVisible(conflicts);
    c.conflicts->setVisible(conflicts);
    showItems(c.conflicts, caseTitles<kit::DownloadConflictPolicy>(), caseIndex(conflictPolicy(model_)));
}

void FileTransferView::refreshLocalSide()
{
    const Controls &c = controls_;
    c.localLabel->setText(toolText(localLabel(model_)));
    c.localSummary->setFullText(toolText(localSummary(model_)));
    c.localSummary->setToolTip(plainToolTip(localTooltip(model_)));
}

void FileTransferView::refreshRemoteSide()
{
    const Controls &c = controls_;
    const RemoteSection section = remoteSection(model_);
    c.batchSection->setVisible(section.batchEditor);
    c.fieldSection->setVisible(!section.batchEditor);
    const QString path = toolText(model_.remotePath());
    if (section.batchEditor) {
        c.batchLabel->setText(toolText(section.label));
        c.batchEditor->setAccessibleName(toolText(section.accessibleName));
        c.batchHint->setText(toolText(section.hint));
        if (c.batchEditor->toPlainText() != path)
            c.batchEditor->setPlainText(path);
    } else {
        c.fieldLabel->setText(toolText(section.label));
        c.remoteField->setPlaceholderText(toolText(section.placeholder));
        c.remoteField->setAccessibleName(toolText(section.accessibleName));
        showText(c.remoteField, model_.remotePath());
    }
}

} // namespace app
