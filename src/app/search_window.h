#pragma once

#include "data/tables.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTreeView;

namespace quorvel {

class SearchModel;

// "Z80 Command Active Search": lists every command that begins with the typed
// text, with its opcode bytes, from its own copy of the command table.
class Form2 : public QWidget {
    Q_OBJECT

public:
    // dataFolder holds z80new2.txt: the executable's own folder.
    explicit Form2(QString dataFolder, QWidget* parent = nullptr);

    void Form_Load();
    void LoadSearchTable();
    void ListMatches(const QString& SearchText);
    void Text1_Change();

    const CommandTable& searchTable() const { return SearchTable; }
    std::int16_t SearchCount() const { return SearchTable.count(); }
    const SearchModel& matches() const { return *model_; }
    // Why the table could not be read, or empty.
    QString loadProblem() const;

private:
    // Tests and the screenshot program reach the controls through it.
    friend class Form2Access;

    QLineEdit* Text1 = nullptr;
    QTreeView* Lst = nullptr;

    QString dataFolder_;
    CommandTable SearchTable;
    SearchModel* model_ = nullptr;
    QLabel* problem_ = nullptr;
};

} // namespace quorvel
