#include "app/dialogs.h"

#include <QInputDialog>
#include <QMessageBox>

namespace quorvel {

QString shownLines(QString text)
{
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
    return accepted ? answer : QString();
}

bool QtDialogs::confirm(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, shownLines(text), QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

} // namespace quorvel
