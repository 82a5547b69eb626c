/*
 * The existing-log alert, its answer mapping and the prompter that runs it.
 */
#include "app/settings/existing_log_question.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace app {

namespace {

QAbstractButton *runAlert(QMessageBox &alert)
{
    alert.exec(); // the engine waits for the answer inside its call
    return alert.clickedButton();
}

ExistingLogPrompter &currentPrompter()
{
    static ExistingLogPrompter prompter = runAlert;
    return prompter;
}

} // namespace

int askAboutExistingLog(const std::optional<std::string> &path)
{
    QMessageBox alert(QApplication::activeWindow());
    alert.setIcon(QMessageBox::Warning);
    alert.setTextFormat(Qt::PlainText); // a file name is never markup
    alert.setText(QStringLiteral("Log file already exists"));
    const QString informative =
        QString::fromStdString(path.value_or("")) + QLatin1Char('\n') +
        QStringLiteral("Append to this file or overwrite its contents? Cancel keeps the current "
                       "log unchanged, or cancels opening a new session.");
    alert.setInformativeText(informative);
    // The alert's text format leaves the informative label guessing; a name like "<b>" must
    // show as typed.
    for (auto *label : alert.findChildren<QLabel *>())
        if (label->text() == informative)
            label->setTextFormat(Qt::PlainText);
    QPushButton *append = alert.addButton(QStringLiteral("Append"), QMessageBox::AcceptRole);
    QPushButton *overwrite = alert.addButton(QStringLiteral("Overwrite"), QMessageBox::DestructiveRole);
    QPushButton *cancel = alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(append);
    alert.setEscapeButton(cancel);

    const QAbstractButton *chosen = currentPrompter()(alert);
    if (chosen && chosen == append)
        return appendToLog;
    if (chosen && chosen == overwrite)
        return overwriteLog;
    return cancelLog;
}

int askAboutExistingLogFile(const char *filename)
{
    return askAboutExistingLog(filename ? std::optional<std::string>(filename) : std::nullopt);
}

ExistingLogPrompter setExistingLogPrompter(ExistingLogPrompter prompter)
{
    return std::exchange(currentPrompter(), std::move(prompter));
}

} // namespace app
