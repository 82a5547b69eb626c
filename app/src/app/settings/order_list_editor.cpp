/*
 * The order list: filled without writing, rearranged one step at a time, its stored order
 * dropped or restored through the "Backend default" box.
 */
#include "app/settings/order_list_editor.h"

#include "app/settings/setting_texts.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace app {

OrderListEditor::OrderListEditor(const kit::SSHAlgorithmOrder &family, Binding<Order> order, QWidget *parent)
    : QWidget(parent), family_(family), order_(std::move(order)), list_(new QListWidget),
      up_(new QPushButton(QStringLiteral("Move Up"))), down_(new QPushButton(QStringLiteral("Move Down"))),
      // Unticking stores the order the list shows, so it becomes explicit without changing.
      backendDefault_(new OptionCheckBox(
          backendDefaultText(), order_.lens<bool>([](const Order &stored) { return !stored; },
                                                  [this](Order &stored, bool useBackend) {
                                                      stored = useBackend ? Order() : Order(shownOrder());
                                                  })))
{
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QPushButton *button : {up_, down_})
        button->setAutoDefault(false);

    auto *moves = new QHBoxLayout;
    moves->addWidget(up_);
    moves->addWidget(down_);
    moves->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(backendDefault_);
    column->addWidget(list_);
    column->addLayout(moves);

    refresh();
    // Every entry in view: the lists are short and scrolling one would hide the warning line.
    list_->setMinimumHeight(list_->sizeHintForRow(0) * list_->count() + 2 * list_->frameWidth());

    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    connect(list_, &QListWidget::itemSelectionChanged, this, &OrderListEditor::enableMoves);
    connect(backendDefault_, &QCheckBox::toggled, this, &OrderListEditor::refresh);
}

std::vector<std::string> OrderListEditor::shownOrder() const
{
    return order_.get().value_or(family_.identifiers());
}

int OrderListEditor::selectedRow() const
{
    const QList<QListWidgetItem *> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.front());
}

void OrderListEditor::refresh()
{
    std::vector<std::string> order = shownOrder();
    if (order != shown_) {
        const int row = selectedRow();
        const std::string selected = row >= 0 ? shown_[std::size_t(row)] : std::string();
        const QSignalBlocker filling(list_);
        list_->clear();
        for (const std::string &identifier : order) {
            list_->addItem(modelText(family_.label(identifier)));
            if (row >= 0 && identifier == selected)
                list_->item(list_->count() - 1)->setSelected(true);
        }
        shown_ = std::move(order);
    }
    backendDefault_->refresh();
    enableMoves();
}

void OrderListEditor::move(int by)
{
    const int row = selectedRow();
    const int target = row + by;
    if (row < 0 || target < 0 || target >= int(shown_.size()))
        return;
    std::vector<std::string> order = shown_;
    std::swap(order[std::size_t(row)], order[std::size_t(target)]);
    order_.set(order);
    refresh();
}

void OrderListEditor::enableMoves()
{
    const int row = selectedRow();
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < list_->count());
}

} // namespace app
