#pragma once

#include <QString>

class QWidget;

namespace quorvel {

// The modal boxes the windows show. Tests put in their own to answer prompts
// and record messages; the program uses QtDialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with an OK button only.
    virtual void message(QWidget* parent, const QString& title, const QString& text) = 0;
    // A prompt for one line of text with an empty default; Cancel gives the empty text.
    virtual QString ask(QWidget* parent, const QString& title, const QString& prompt) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text) = 0;
};

class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& title, const QString& text) override;
    QString ask(QWidget* parent, const QString& title, const QString& prompt) override;
    bool confirm(QWidget* parent, const QString& title, const QString& text) override;
};

// Texts keep a carriage return between lines; Qt breaks lines at a line feed.
QString shownLines(QString text);

} // namespace quorvel
