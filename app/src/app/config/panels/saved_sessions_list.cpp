/*
 * The saved-sessions table: a one-column list model over the rows the table shows (names cut at
 * their end, the whole name as a plain-text tool tip), and the update and publish steps that keep the table
 * and the selection binding in step without echoing either side's change back.
 */
#include "app/config/panels/saved_sessions_list.h"

#include "app/layout/plain_tool_tip.h"

#include <QHeaderView>

namespace app {

class SavedSessionsList::Rows : public QAbstractListModel {
public:
    explicit Rows(const std::vector<Row> &rows, QObject *parent) : QAbstractListModel(parent), rows_(rows) {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
            return {};
        const std::string &name = rows_[static_cast<std::size_t>(index.row())].name;
        if (role == Qt::DisplayRole)
            return QString::fromStdString(name);
        // Names come from sessions files and Windows imports: never taken as markup.
        if (role == Qt::ToolTipRole)
            return plainToolTip(name);
        return {};
    }

    // The rows have been replaced; the table reads them afresh.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const std::vector<Row> &rows_;
};

SavedSessionsList::SavedSessionsList(Binding<std::optional<kit::Uuid>> selection,
                                     std::function<void()> onOpen, QWidget *parent)
    : QTableView(parent), selection_(std::move(selection)), onOpen_(std::move(onOpen)),
      model_(new Rows(rows_, this))
{
    setObjectName(QStringLiteral("saved-sessions"));
    setAccessibleName(QStringLiteral("Saved Sessions"));
    setModel(model_);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame); // the panel draws the border
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    setFont(nameFont);

    // The selection model is replaced with the model; it is set once above.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SavedSessionsList::selectionDidChange);
    connect(this, &QAbstractItemView::doubleClicked, this, &SavedSessionsList::performDoubleAction);
}

void SavedSessionsList::update(std::vector<Row> rows)
{
    updating_ = true;
    if (rows != rows_) {
        rows_ = std::move(rows);
        model_->reload();
    }

    std::optional<int> wanted;
    if (const std::optional<kit::Uuid> id = selection_.get())
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].id == *id) {
                wanted = static_cast<int>(i);
                break;
            }
    if (selectedRow() != wanted) {
        if (wanted)
            selectionModel()->select(model_->index(*wanted),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selectionModel()->clearSelection();
    }
    updating_ = false;
}

std::optional<int> SavedSessionsList::selectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty())
        return std::nullopt;
    const int row = selected.front().row();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return std::nullopt;
    return row;
}

void SavedSessionsList::selectionDidChange()
{
    if (!updating_)
        publishSelection(false);
}

bool SavedSessionsList::performDoubleAction() { return publishSelection(true); }

bool SavedSessionsList::publishSelection(bool open)
{
    std::optional<kit::Uuid> id;
    if (const std::optional<int> row = selectedRow())
        id = rows_[static_cast<std::size_t>(*row)].id;
    if (id != selection_.get())
        selection_.set(id);
    if (!open || !id || !onOpen_)
        return false;
    onOpen_();
    return true;
}

} // namespace app
