/*
 * Implements Dialogs with Qt modal boxes, each built on the stack and run with exec, so every
 * method returns only after the user answers. Each box that shows program text first passes it
 * through shownLines, so carriage-return line breaks display. Cancelling maps to a neutral answer:
 * empty text, SaveChoice::Cancel, false or -1.
 */
#include "app/dialogs.h"

#include <QFileDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QMessageBox>
#include <QPushButton>

namespace quorvel {

QString shownLines(QString text)
{
    // text is taken by value, so the caller's string is left unchanged; "a\rb" comes back as
    // "a\nb".
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void QtDialogs::message(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, shownLines(text), QMessageBox::Ok, parent);
    box.exec();
}

QString QtDialogs::ask(QWidget* parent, const QString& title, const QString& prompt)
{
    bool accepted = false;
    const QString answer =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &accepted);
    // Cancel gives empty text even if something was typed, so callers cannot tell a cancel from an
    // empty entry.
    return accepted ? answer : QString();
}

QString QtDialogs::askWithText(QWidget* parent, const QString& title, const QString& prompt, const QString& initial)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initial, &accepted);
    return accepted ? answer : QString();
}

SaveChoice QtDialogs::askAboutEdits(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, shownLines(text), QMessageBox::NoButton, parent);
    QPushButton* assemble = box.addButton(QStringLiteral("Assemble and Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QMessageBox::Discard);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(assemble);
    box.setEscapeButton(cancel);
    box.exec();
    // The answer is found by comparing the clicked button's pointer, which works for the custom
    // button and the standard ones alike; anything unmatched, such as Escape, is Cancel.
    if (box.clickedButton() == assemble)
        return SaveChoice::Save;
    if (box.clickedButton() == discard)
        return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

bool QtDialogs::confirm(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, shownLines(text), QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Cancel is the default, so pressing Enter without choosing does not confirm.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

QString QtDialogs::openFileName(QWidget* parent, const QString& title, const QStringList& filters)
{
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    // The emptiness check keeps constFirst from running on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                const QStringList& filters, QString& filter)
{
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // filter is in and out: it picks the filter shown first and is overwritten with the user's
    // choice only on acceptance, so cancelling leaves it as passed.
    dialog.selectNameFilter(filter);
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    filter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

SaveChoice QtDialogs::askToSave(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, shownLines(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // exec returns the standard button clicked; any other result is Cancel.
    switch (box.exec()) {
    case QMessageBox::Save: return SaveChoice::Save;
    case QMessageBox::Discard: return SaveChoice::Discard;
    default: return SaveChoice::Cancel;
    }
}

int QtDialogs::choose(QWidget* parent, const QString& title, const QString& prompt, const QStringList& items)
{
    // The layout, label, list and buttons are children of dialog and are deleted with it when the
    // function returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(shownLines(prompt), &dialog));
    auto* list = new QListWidget(&dialog);
    list->addItems(items);
    // The first row starts current, so Open with no click picks item 0. With an empty list no item
    // is current, and the result is -1.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Activating an item accepts at once, without the Open button.
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return -1;
    return list->currentRow();
}

} // namespace quorvel
