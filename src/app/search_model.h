/*
 * Declares the table model behind the search list: matches_ holds the rows in shown order, and the
 * Qt overrides read from it.
 */
#pragma once

#include "search/matches.h"

#include <QAbstractTableModel>

namespace quorvel {

// The search window's two columns, "Command" and "OP Code".
class SearchModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Takes the list by value so callers can move theirs in, and resets every attached view.
    void replaceAll(std::vector<SearchMatch> matches);
    const std::vector<SearchMatch>& rows() const { return matches_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<SearchMatch> matches_;
};

} // namespace quorvel
