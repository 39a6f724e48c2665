#pragma once

#include "decompiler/listing.h"

#include <QAbstractTableModel>

#include <optional>
#include <set>

namespace quorvel {

// The program's numbered lines as the list view shows them: line number,
// address, command and opcode. Addresses are worked out from the lines, not
// stored, and written only for the rows on screen.
class ListingModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { LineColumn, AddressColumn, CommandColumn, OpCodeColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    const ListingRecords& records() const { return records_; }
    qint32 count() const { return static_cast<qint32>(records_.size()); }

    void replaceAll(ListingRecords records);
    void append(ListingRecord record);
    // Rows [firstRow, firstRow + removedRows) give way to rows; the rows after
    // them keep their text and move to their new numbers and addresses.
    void replaceRows(std::size_t firstRow, std::size_t removedRows, const ListingRecords& rows);

    // Rows drawn in grey: the listing no longer matches the program text.
    void setStale(bool stale);
    bool stale() const { return stale_; }

    // A run in the calculator window: the row of the instruction about to run
    // and the rows of breakpoints get a background of their own.
    void setRunMarks(std::optional<std::int64_t> next, std::set<std::int64_t> breakpoints);
    // The row that starts at address, or -1.
    int rowAt(std::int64_t address) const;
    std::int64_t addressOf(int row) const { return addresses_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ListingRecords records_;
    std::vector<std::int64_t> addresses_;
    bool stale_ = false;
    std::optional<std::int64_t> next_;
    std::set<std::int64_t> breakpoints_;
};

} // namespace quorvel
