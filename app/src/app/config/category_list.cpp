/*
 * The rows of the category tree: a disclosure button or a spacer of the same width, the label
 * dimmed for categories that cannot be chosen now, 8 points of indentation per level, and the
 * selection bound to the current category.
 */
#include "app/config/category_list.h"

#include "app/config/configuration_node.h"
#include "app/ui/window_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int minimumRowHeight = 24;
constexpr int disclosureWidth = 12;
constexpr int indentPerLevel = 8;
constexpr int rowInset = 4;

QString text(const std::string &s) { return QString::fromStdString(s); }

} // namespace

CategoryList::CategoryList(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    followPalette(list_, [this] {
        list_->setStyleSheet(
            QStringLiteral("QListWidget { border: 1px solid %1; }").arg(separatorColor(palette()).name()));
    });
    layout->addWidget(list_);
    connect(list_, &QListWidget::itemSelectionChanged, this, &CategoryList::selectionChanged);
}

QString CategoryList::rowToolTip(const std::string &path, bool available)
{
    if (available)
        return text(path);
    return text(ConfigurationNode{path}.label()) + QStringLiteral(" is not available in this build.");
}

void CategoryList::present(const std::set<std::string> &expanded, const std::string &category,
                           bool reconfiguring)
{
    std::vector<RowState> rows;
    for (const auto &node : ConfigurationNode::visible(expanded))
        rows.push_back({node.id, expanded.count(node.id) > 0, categoryAvailable(node.id, reconfiguring)});
    category_ = category;
    if (!built_ || reconfiguring != reconfiguring_) {
        // A new identity: the list starts over, scroll position and focus included.
        list_->clear();
        rows_.clear();
        list_->scrollToTop();
    }
    reconfiguring_ = reconfiguring;
    built_ = true;
    if (rows != rows_)
        rebuild(rows);
    selectCategory();
}

void CategoryList::rebuild(const std::vector<RowState> &rows)
{
    const QSignalBlocker blocker(list_);
    const int scrolled = list_->verticalScrollBar() ? list_->verticalScrollBar()->value() : 0;
    list_->clear();
    for (const RowState &row : rows) {
        auto *item = new QListWidgetItem(list_);
        item->setData(Qt::UserRole, text(row.path));
        item->setToolTip(rowToolTip(row.path, row.available));
        item->setFlags(row.available ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
        QWidget *widget = rowWidget(row);
        item->setSizeHint(
            QSize(widget->sizeHint().width(), std::max(minimumRowHeight, widget->sizeHint().height())));
        list_->setItemWidget(item, widget);
    }
    rows_ = rows;
    list_->verticalScrollBar()->setValue(scrolled);
}

QWidget *CategoryList::rowWidget(const RowState &row)
{
    const ConfigurationNode node{row.path};
    auto *widget = new QWidget;
    widget->setToolTip(rowToolTip(row.path, row.available));
    widget->setEnabled(row.available);
    auto *layout = new QHBoxLayout(widget);
    layout->setSpacing(4);
    layout->setContentsMargins(rowInset + node.depth() * indentPerLevel, 0, rowInset, 0);

    if (node.hasChildren()) {
        auto *disclosure = new QToolButton(widget);
        disclosure->setObjectName(QStringLiteral("disclosure"));
        disclosure->setAutoRaise(true);
        disclosure->setFocusPolicy(Qt::NoFocus);
        disclosure->setArrowType(row.expanded ? Qt::DownArrow : Qt::RightArrow);
        disclosure->setFixedWidth(disclosureWidth);
        disclosure->setAccessibleName(
            (row.expanded ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + text(node.label()));
        const std::string path = row.path;
        // Announced from the event loop: the answer rebuilds the rows, this button among them.
        connect(
            disclosure, &QToolButton::clicked, this, [this, path] { emit disclosureToggled(path); },
            Qt::QueuedConnection);
        layout->addWidget(disclosure);
    } else {
        auto *spacer = new QWidget(widget);
        spacer->setFixedSize(disclosureWidth, 1);
        layout->addWidget(spacer);
    }

    auto *label = new QLabel(text(node.label()), widget);
    label->setObjectName(QStringLiteral("label"));
    followPalette(label, [this, label, available = row.available] {
        setTextColor(label, available ? palette().color(QPalette::WindowText) : tertiaryTextColor(palette()));
    });
    layout->addWidget(label);
    layout->addStretch(1);
    return widget;
}

QListWidgetItem *CategoryList::itemFor(const std::string &path) const
{
    const QString wanted = text(path);
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(Qt::UserRole).toString() == wanted)
            return list_->item(i);
    return nullptr;
}

void CategoryList::selectCategory()
{
    const QSignalBlocker blocker(list_);
    QListWidgetItem *item = itemFor(category_);
    if (item && (item->flags() & Qt::ItemIsSelectable)) {
        list_->setCurrentItem(item);
        item->setSelected(true);
    } else {
        list_->clearSelection(); // a hidden or unavailable category has no row to mark
    }
}

void CategoryList::selectionChanged()
{
    const auto selected = list_->selectedItems();
    if (selected.isEmpty())
        return; // clearing writes nothing: the category never becomes empty here
    const std::string path = selected.front()->data(Qt::UserRole).toString().toStdString();
    if (path != category_)
        emit categoryChosen(path);
}

void CategoryList::scheduleScrollToCategory()
{
    const unsigned generation = ++scrollGeneration_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != scrollGeneration_)
            return;
        if (QListWidgetItem *item = itemFor(category_))
            list_->scrollToItem(item, QAbstractItemView::EnsureVisible);
    });
}

} // namespace app
