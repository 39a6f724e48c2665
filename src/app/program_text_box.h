#pragma once

#include <QList>
#include <QPlainTextEdit>

class QAction;
class QMenu;

namespace quorvel {

// The program text box. Hex letters typed or pasted in lower case go in as
// upper case, so the text never needs rewriting afterwards and undo and redo
// step through exactly what the user entered.
class ProgramTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ProgramTextBox(QWidget* parent = nullptr);

    // Marks length digits from start (0-based) with a red wavy underline, as a
    // spelling mark: the text, caret and undo history stay as they are, and the
    // mark moves with the digits as the user edits round them. Hovering it shows tip.
    void markError(qint64 start, qint64 length, const QString& tip);
    void clearErrorMark();
    // The marked digits' tip, or empty when nothing is marked.
    QString errorMarkTip() const { return errorTip_; }

    // Actions shown above the standard entries of the right-click menu.
    void setLeadingActions(QList<QAction*> actions) { leadingActions_ = std::move(actions); }
    const QList<QAction*>& leadingActions() const { return leadingActions_; }
    // The right-click menu, for the caller to show and delete.
    QMenu* createContextMenu();

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Files dragged here are the window's to open, not text to insert.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Qt lays out a changed paragraph once, then by default drops what it
    // worked out (the characters' break positions, the glyphs) and works it
    // out afresh for every caret and paint that follows. A program is one
    // paragraph of up to a million digits, so each keystroke paid that two or
    // three times over; the paragraphs a change touches keep it instead.
    void keepLayoutOfChangedParagraphs(int position, int charsAdded);

    QString errorTip_;
    QList<QAction*> leadingActions_;
};

// text with a to z made upper case; other characters, and the length, unchanged.
QString upperCaseLetters(QString text);

} // namespace quorvel
