/*
 * TerminalWindowFooter: one table row per message (its source, colour and whether its text can
 * be selected), the padded rows on the window background, and the state row with its buttons.
 */
#include "app/window/terminal_window_footer.h"

#include "app/canvas/terminal_fonts.h"
#include "app/window/terminal_window_host.h"
#include "app/session/session_workspace.h"
#include "app/ui/text_styles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

constexpr int padding = 12;
constexpr int symbolSize = 16;

using Source = std::function<const std::optional<std::string> &(const TerminalSession &)>;

struct MessageRow {
    TerminalWindowFooter::Row row;
    Source text; // absent for the font warning, which the footer resolves itself
    bool red;
    bool selectable;
};

const std::vector<MessageRow> &messageRows()
{
    using Row = TerminalWindowFooter::Row;
    static const std::vector<MessageRow> rows = {
        {Row::fontWarning, nullptr, false, false},
        {Row::rekeyError,
         [](const TerminalSession &s) -> const std::optional<std::string> & {
             return s.nativeRequests().rekeyError();
         },
         true, true},
        {Row::serialBreakError,
         [](const TerminalSession &s) -> const std::optional<std::string> & {
             return s.nativeRequests().serialBreakError();
         },
         true, true},
        {Row::inputError,
         [](const TerminalSession &s) -> const std::optional<std::string> & { return s.inputError(); }, true,
         false},
        {Row::loggingError,
         [](const TerminalSession &s) -> const std::optional<std::string> & { return s.loggingError(); },
         true, false},
    };
    return rows;
}

QWidget *paddedRow(QWidget *parent, QHBoxLayout *&layout)
{
    auto *row = new QWidget(parent);
    row->setAutoFillBackground(true);
    row->setBackgroundRole(QPalette::Window);
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(padding / 2);
    return row;
}

QLabel *wrappedLabel(QWidget *parent)
{
    QLabel *label = plainLabel({}, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TerminalWindowFooter::TerminalWindowFooter(TerminalWindowHost &host, SessionWorkspace &workspace,
                                           FooterActions actions, QWidget *parent)
    : QWidget(parent), host_(host), workspace_(workspace)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    const QPixmap symbol =
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(symbolSize, symbolSize);
    for (const MessageRow &message : messageRows()) {
        QHBoxLayout *layout = nullptr;
        QWidget *row = paddedRow(this, layout);
        auto *icon = new QLabel(row);
        icon->setPixmap(symbol);
        QLabel *text = wrappedLabel(row);
        if (message.red)
            makeRed(text);
        if (message.selectable)
            text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addWidget(text, 1);
        stack->addWidget(row);
        rows_.emplace_back(row, text);
    }

    QHBoxLayout *layout = nullptr;
    QWidget *stateRow = paddedRow(this, layout);
    layout->setSpacing(padding);
    QLabel *state = wrappedLabel(stateRow);
    makeSecondary(state);
    newSession_ = new QPushButton(QStringLiteral("New Session…"), stateRow);
    restart_ = new QPushButton(QStringLiteral("Restart Session"), stateRow);
    // The text takes the flexible space itself, so a short state stays on one line and only a
    // long one wraps.
    layout->addWidget(state, 1, Qt::AlignVCenter);
    layout->addWidget(newSession_);
    layout->addWidget(restart_);
    stack->addWidget(stateRow);
    rows_.emplace_back(stateRow, state);

    connect(newSession_, &QPushButton::clicked, this, [run = std::move(actions.newSession)] {
        if (run)
            run();
    });
    connect(restart_, &QPushButton::clicked, this, [run = std::move(actions.restartSession)] {
        if (run)
            run();
    });
    connect(&workspace, &SessionWorkspace::changed, this, &TerminalWindowFooter::refresh);
    connect(&host, &TerminalWindowHost::fontSizeChanged, this, &TerminalWindowFooter::refresh);
    refresh();
}

QWidget *TerminalWindowFooter::row(Row row) const { return rows_[static_cast<std::size_t>(row)].first; }

QLabel *TerminalWindowFooter::text(Row row) const { return rows_[static_cast<std::size_t>(row)].second; }

const std::optional<std::string> &TerminalWindowFooter::fontWarning()
{
    const auto inputs = std::make_pair(workspace_.session().options().font, host_.fontSize());
    if (!warningGiven_ && resolvedFor_ != inputs) {
        fontWarning_ = TerminalFonts::resolve(inputs.first, inputs.second).warning;
        resolvedFor_ = inputs;
    }
    return fontWarning_;
}

void TerminalWindowFooter::refresh()
{
    const TerminalSession &session = workspace_.session();
    for (const MessageRow &message : messageRows()) {
        const std::optional<std::string> &value = message.text ? message.text(session) : fontWarning();
        text(message.row)->setText(QString::fromStdString(value.value_or(std::string())));
        row(message.row)->setVisible(value.has_value());
    }
    const bool ended = !session.isRunning() && session.state() != "Ready";
    text(Row::state)->setText(QString::fromStdString(session.state()));
    row(Row::state)->setVisible(ended);
    restart_->setEnabled(workspace_.canReconnect());
    updateGeometry();
}

int TerminalWindowFooter::heightFor(TerminalWindowHost &host, SessionWorkspace &workspace,
                                    const std::optional<std::string> &fontWarning, double width)
{
    TerminalWindowFooter footer(host, workspace, FooterActions{});
    footer.warningGiven_ = true;
    footer.fontWarning_ = fontWarning;
    footer.refresh();
    QLayout &stack = *footer.layout();
    stack.activate();
    const int w = int(std::ceil(width));
    return stack.hasHeightForWidth() ? stack.totalHeightForWidth(w) : stack.totalSizeHint().height();
}

} // namespace app
