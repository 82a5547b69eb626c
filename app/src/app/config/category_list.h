/*
 * CategoryList: the category tree of the configuration window, drawn as a flat list of rows
 * with disclosure buttons and indentation (configuration_node.h decides which rows show). It
 * keeps no state of its own: ContentView hands it the expanded paths, the current category and
 * whether a running session is being reconfigured, and hears back which row was chosen or which
 * disclosure button was pressed.
 */
#pragma once

#include <QListWidget>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

namespace app {

class CategoryList : public QWidget {
    Q_OBJECT

public:
    explicit CategoryList(QWidget *parent = nullptr);

    // Shows the rows for this state and selects the current category's row without announcing
    // it. A change of `reconfiguring` builds the list anew, dropping its scroll position.
    void present(const std::set<std::string> &expanded, const std::string &category, bool reconfiguring);
    // Scrolls the current category's row into view with the least movement, after one turn of
    // the event loop; a later call cancels an earlier one still waiting.
    void scheduleScrollToCategory();

    QListWidget *list() const { return list_; }
    // The row of a path, or nothing when it is not shown.
    QListWidgetItem *itemFor(const std::string &path) const;

    // The tooltip of a row: the path, or "<label> is not available in this build.".
    static QString rowToolTip(const std::string &path, bool available);

signals:
    // A row was chosen; clearing the selection chooses nothing.
    void categoryChosen(const std::string &path);
    // A disclosure button was pressed (announced on the next turn of the event loop, so the
    // rows may be rebuilt); the category does not change.
    void disclosureToggled(const std::string &path);

private:
    struct RowState {
        std::string path;
        bool expanded;
        bool available;
        friend bool operator==(const RowState &, const RowState &) = default;
    };

    void rebuild(const std::vector<RowState> &rows);
    QWidget *rowWidget(const RowState &row);
    void selectCategory();
    void selectionChanged();

    QListWidget *list_ = nullptr;
    std::vector<RowState> rows_;
    std::string category_;
    bool reconfiguring_ = false;
    bool built_ = false;
    unsigned scrollGeneration_ = 0;
};

} // namespace app
