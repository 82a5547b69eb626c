/*
 * OrderListEditor: an SSH preference order (kit/ssh_algorithm_orders.h) as a list of labels
 * with "Move Up" and "Move Down" for the selected entry, and a "Backend default" box that is
 * ticked while no order is stored. Nothing is typed: an order can only be rearranged, so every
 * order it stores is complete. The cipher, host-key and key-exchange pages use it.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/option_check_box.h"
#include "app/settings/settings_page.h"

#include "kit/records/ssh_algorithm_orders.h"

#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace app {

class OrderListEditor : public QWidget, public SettingControl {
    Q_OBJECT

public:
    using Order = std::optional<std::vector<std::string>>;

    OrderListEditor(const kit::SSHAlgorithmOrder &family, Binding<Order> order, QWidget *parent = nullptr);

    QListWidget *list() const { return list_; }
    QPushButton *moveUpButton() const { return up_; }
    QPushButton *moveDownButton() const { return down_; }
    OptionCheckBox *backendDefaultBox() const { return backendDefault_; }

    // Shows the stored order, or the stock one while none is stored, keeping the selected entry.
    void refresh() override;

private:
    std::vector<std::string> shownOrder() const;
    int selectedRow() const;
    // Moves the selected entry `by` rows and stores the whole order.
    void move(int by);
    void enableMoves();

    kit::SSHAlgorithmOrder family_;
    Binding<Order> order_;
    std::vector<std::string> shown_;
    QListWidget *list_;
    QPushButton *up_;
    QPushButton *down_;
    OptionCheckBox *backendDefault_;
};

} // namespace app
