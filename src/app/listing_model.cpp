#include "app/listing_model.h"

#include <QBrush>

namespace quorvel {

void ListingModel::replaceAll(ListingRecords records)
{
    beginResetModel();
    records_ = std::move(records);
    addresses_ = lineAddresses(records_);
    endResetModel();
}

void ListingModel::append(ListingRecord record)
{
    const int row = count();
    beginInsertRows({}, row, row);
    const std::int64_t address =
        records_.empty() ? ProgramOrigin : nextAddress(addresses_.back(), records_.back().OpCode.size());
    records_.push_back(std::move(record));
    addresses_.push_back(address);
    endInsertRows();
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

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case AddressColumn: return QStringLiteral("Add.");
    case CommandColumn: return QStringLiteral("ASM Command");
    case OpCodeColumn: return QStringLiteral("OP Code");
    default: return QString();
    }
}

} // namespace quorvel
