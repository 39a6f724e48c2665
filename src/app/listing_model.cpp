/*
 * Serves the listing records as a table model with a parallel vector of addresses, one per row,
 * kept in step by every change. Each address is the previous row's address advanced by that row's
 * opcode size, starting at ProgramOrigin, so an edit recomputes addresses from the edited row
 * down. Shown line numbers come from the row index. The run marks and the stale flag change only
 * colours and are announced through dataChanged for their role alone.
 */
#include "app/listing_model.h"

#include <algorithm>

#include <QBrush>

namespace quorvel {

void ListingModel::replaceAll(ListingRecords records)
{
    beginResetModel();
    records_ = std::move(records);
    // Every address is recomputed from the new records.
    addresses_ = lineAddresses(records_);
    endResetModel();
}

void ListingModel::append(ListingRecord record)
{
    const int row = count();
    beginInsertRows({}, row, row);
    // The address is taken before the push, from the current last row; an empty listing starts at
    // ProgramOrigin.
    const std::int64_t address =
        records_.empty() ? ProgramOrigin : nextAddress(addresses_.back(), records_.back().OpCode.size());
    records_.push_back(std::move(record));
    addresses_.push_back(address);
    endInsertRows();
}

void ListingModel::replaceRows(std::size_t firstRow, std::size_t removedRows, const ListingRecords& rows)
{
    const auto first = static_cast<int>(firstRow);
    const auto removed = static_cast<int>(removedRows);
    const auto added = static_cast<int>(rows.size());
    // Rows both had keep their place in the view (and its scroll position).
    const int kept = std::min(removed, added);
    std::copy(rows.begin(), rows.begin() + kept, records_.begin() + first);
    // Later lines keep their text; their numbers and addresses follow. The
    // view hears of removed or inserted rows only once both agree again.
    const auto settle = [this, firstRow, after = firstRow + rows.size()] {
        for (std::size_t row = after; row < records_.size(); ++row)
            records_[row].LineNumber = static_cast<std::int32_t>(row + 1);
        // resize keeps the front of the vector, and addresses before firstRow stay valid
        // unchanged.
        addresses_.resize(records_.size());
        for (std::size_t row = firstRow; row < records_.size(); ++row)
            addresses_[row] = row == 0 ? ProgramOrigin
                                       : nextAddress(addresses_[row - 1], records_[row - 1].OpCode.size());
    };
    // settle runs between begin and end, so both vectors are consistent again before the view is
    // told the rows changed.
    if (removed > kept) {
        beginRemoveRows({}, first + kept, first + removed - 1);
        records_.erase(records_.begin() + first + kept, records_.begin() + first + removed);
        settle();
        endRemoveRows();
    } else if (added > kept) {
        beginInsertRows({}, first + kept, first + added - 1);
        records_.insert(records_.begin() + first + kept, rows.begin() + kept, rows.end());
        settle();
        endInsertRows();
    } else {
        settle();
    }
    // Display data from firstRow to the end is refreshed because later addresses may have moved;
    // nothing is emitted when the edit removed the listing's tail.
    if (firstRow < records_.size())
        emit dataChanged(index(first, 0), index(count() - 1, ColumnCount - 1), {Qt::DisplayRole});
}

int ListingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int ListingModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

void ListingModel::setStale(bool stale)
{
    if (stale == stale_)
        return;
    stale_ = stale;
    if (!records_.empty())
        emit dataChanged(index(0, 0), index(count() - 1, ColumnCount - 1), {Qt::ForegroundRole});
}

QVariant ListingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::ForegroundRole)
        return stale_ ? QVariant(QBrush(Qt::gray)) : QVariant();
    // The lookup is skipped when no marks are set; the next-address colour wins over a breakpoint
    // on the same row.
    if (role == Qt::BackgroundRole && (next_ || !breakpoints_.empty())) {
        const std::int64_t address = addresses_[static_cast<std::size_t>(index.row())];
        if (address == next_)
            return QBrush(QColor(0xFF, 0xD0, 0x40));
        return breakpoints_.count(address) ? QVariant(QBrush(QColor(0xF4, 0xC0, 0xC0))) : QVariant();
    }
    if (role == Qt::ToolTipRole && index.column() == LineColumn)
        return QStringLiteral("Line %1").arg(index.row() + 1);
    if (role != Qt::DisplayRole)
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const ListingRecord& record = records_[row];
    switch (index.column()) {
    case LineColumn: return QString::number(index.row() + 1);
    case AddressColumn: return QString::fromStdString(addressText(addresses_[row]));
    case CommandColumn: return QString::fromLatin1(record.AsmCommand);
    case OpCodeColumn: return QString::fromLatin1(record.OpCode);
    default: return {};
    }
}

void ListingModel::setRunMarks(std::optional<std::int64_t> next, std::set<std::int64_t> breakpoints)
{
    next_ = next;
    breakpoints_ = std::move(breakpoints);
    if (count() > 0)
        emit dataChanged(index(0, 0), index(count() - 1, ColumnCount - 1), {Qt::BackgroundRole});
}

int ListingModel::rowAt(std::int64_t address) const
{
    // The binary search assumes addresses_ is ascending; -1 when no row starts at address.
    const auto found = std::lower_bound(addresses_.begin(), addresses_.end(), address);
    return found != addresses_.end() && *found == address ? static_cast<int>(found - addresses_.begin()) : -1;
}

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // LineColumn falls to the default and gets an empty title.
    switch (section) {
    case AddressColumn: return QStringLiteral("Add.");
    case CommandColumn: return QStringLiteral("ASM Command");
    case OpCodeColumn: return QStringLiteral("OP Code");
    default: return QString();
    }
}

} // namespace quorvel
