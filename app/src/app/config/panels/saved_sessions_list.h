/*
 * SavedSessionsList: the single-selection table of saved sessions in the Session panel
 * (session_panel.h). It knows nothing of the model: the panel hands it the rows, a binding to
 * the selected id and an open action. Rows and selection applied from outside are never
 * written back; a click or an arrow key writes the binding, a double click writes it and opens.
 */
#pragma once

#include "app/settings/binding.h"

#include "kit/base/uuid.h"

#include <QAbstractListModel>
#include <QTableView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

class SavedSessionsList : public QTableView {
    Q_OBJECT

public:
    struct Row {
        kit::Uuid id;
        std::string name;
        friend bool operator==(const Row &, const Row &) = default;
    };

    static constexpr int rowHeight = 24;

    SavedSessionsList(Binding<std::optional<kit::Uuid>> selection, std::function<void()> onOpen,
                      QWidget *parent = nullptr);

    // Shows these rows and the binding's current selection: the table reloads only when the
    // rows differ and selects only when its selection differs; nothing is written back.
    void update(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return rows_; }

    // What a double click does: the selected row's id written to the binding, then the open
    // action. True when the open action ran; false without one or with no row selected.
    bool performDoubleAction();

private:
    class Rows;

    void selectionDidChange();
    // Writes the selected row's id to the binding when it differs, then opens if asked and a
    // row is selected; answers whether it opened.
    bool publishSelection(bool open);
    std::optional<int> selectedRow() const;

    Binding<std::optional<kit::Uuid>> selection_;
    std::function<void()> onOpen_;
    std::vector<Row> rows_;
    Rows *model_;
    bool updating_ = false;
};

} // namespace app
