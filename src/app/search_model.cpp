/*
 * Serves a list of SearchMatch values to a Qt view as two read-only columns, command and opcode,
 * replaced whole by replaceAll.
 */
#include "app/search_model.h"

namespace quorvel {

void SearchModel::replaceAll(std::vector<SearchMatch> matches)
{
    // A full reset, since the new list shares nothing with the old one and views must drop every
    // index.
    beginResetModel();
    matches_ = std::move(matches);
    endResetModel();
}

int SearchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(matches_.size());
}

int SearchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SearchModel::data(const QModelIndex& index, int role) const
{
    // Only display text is given; other roles, invalid indexes and rows past the end get an empty
    // value.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const SearchMatch& match = matches_[static_cast<std::size_t>(index.row())];
    return QString::fromLatin1(index.column() == 0 ? match.command : match.opCode);
}

QVariant SearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Command") : QStringLiteral("OP Code");
}

} // namespace quorvel
