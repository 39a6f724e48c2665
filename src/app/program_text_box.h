#pragma once

#include <QPlainTextEdit>

namespace quorvel {

// The program text box. Hex letters typed or pasted in lower case go in as
// upper case, so the text never needs rewriting afterwards and undo and redo
// step through exactly what the user entered.
class ProgramTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

// text with a to z made upper case; other characters, and the length, unchanged.
QString upperCaseLetters(QString text);

} // namespace quorvel
