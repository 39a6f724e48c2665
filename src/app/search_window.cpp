/*
 * Builds the search window from fixed twip positions, loads the command table from the data folder
 * when Form_Load is called, and refills the match model on every change of the search text. A
 * table that fails to read leaves an empty table and a red message over the list, and loadProblem
 * reports that message.
 */
#include "app/search_window.h"

#include "app/twips.h"
#include "app/search_model.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

namespace quorvel {

Form2::Form2(QString dataFolder, QWidget* parent)
    : QWidget(parent), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Z80 Command Active Search"));
    // Sizes are in twips, turned into pixels by px and twipRect.
    resize(px(4005), px(5430));

    // The list comes first in the tab order; the text box has the focus when
    // the window opens, so that typing searches at once.
    Lst = new QTreeView(this);
    Lst->setGeometry(twipRect(0, 360, 3975, 5055));
    Text1 = new QLineEdit(this);
    Text1->setGeometry(twipRect(0, 0, 3975, 375));
    model_ = new SearchModel(this);
    Lst->setModel(model_);
    Lst->setRootIsDecorated(false);
    Lst->setUniformRowHeights(true);
    Lst->setItemsExpandable(false);
    Lst->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lst->header()->setStretchLastSection(false);
    Lst->setColumnWidth(0, px(2540));
    Lst->setColumnWidth(1, px(2540));
    // The search box's bottom edge reaches into the list's top, so the list is raised above it
    // where they overlap.
    Lst->raise();
    setTabOrder(Lst, Text1);
    // Focus given to the window passes on to the search box.
    setFocusProxy(Text1);
    Text1->setFocus();

    problem_ = new QLabel(this);
    // Placed over the list area. It is raised when a load fails, so it shows above the list.
    problem_->setGeometry(twipRect(120, 840, 3735, 2400));
    problem_->setWordWrap(true);
    problem_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    problem_->setStyleSheet(QStringLiteral("color: rgb(176, 0, 0); background: transparent;"));
    problem_->hide();

    connect(Text1, &QLineEdit::textChanged, this, &Form2::Text1_Change);
}

void Form2::Form_Load()
{
    LoadSearchTable();
}

void Form2::LoadSearchTable()
{
    const QString path = QDir(dataFolder_).filePath(QString::fromLatin1(CommandFileName));
    try {
        SearchTable = readCommandTable(path.toStdString());
        problem_->hide();
    } catch (const DataFileError& error) {
        // The search works on what it has, which is nothing; the window says why.
        SearchTable = CommandTable();
        problem_->setText(QStringLiteral("The command table cannot be read, so there is nothing to "
                                         "search.\n\n%1")
                              .arg(QString::fromStdString(error.what())));
        problem_->show();
        problem_->raise();
    }
}

QString Form2::loadProblem() const
{
    // The label's visibility records whether the last load failed, so no separate flag is needed.
    return problem_->isHidden() ? QString() : problem_->text();
}

void Form2::Text1_Change()
{
    ListMatches(Text1->text());
}

void Form2::ListMatches(const QString& SearchText)
{
    // The text goes to listMatches as Latin-1 bytes, the same encoding the model uses to show the
    // table's commands.
    model_->replaceAll(listMatches(SearchTable, SearchText.toLatin1().toStdString()));
}

} // namespace quorvel
