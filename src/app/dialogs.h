#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quorvel {

// The answer to "Save changes to NAME?".
enum class SaveChoice { Save, Discard, Cancel };

// The modal boxes the windows show. Tests put in their own to answer prompts
// and record messages; the program uses QtDialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with an OK button only.
    virtual void message(QWidget* parent, const QString& title, const QString& text) = 0;
    // A prompt for one line of text with an empty default; Cancel gives the empty text.
    virtual QString ask(QWidget* parent, const QString& title, const QString& prompt) = 0;
    // The same prompt holding initial, selected, to change or keep.
    virtual QString askWithText(QWidget* parent, const QString& title, const QString& prompt, const QString& initial)
    {
        (void)initial;
        return ask(parent, title, prompt);
    }
    // A question with OK and Cancel; true for OK.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text) = 0;
    // A file to open; empty when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& title, const QStringList& filters) = 0;
    // A file to write, starting from suggested; filter holds the filter offered
    // first and comes back as the one the user chose. Empty when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                 const QStringList& filters, QString& filter) = 0;
    // A question about unsaved changes with Save, Discard and Cancel.
    virtual SaveChoice askToSave(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question about source edits not assembled: "Assemble and Save" (Save), Discard, Cancel.
    virtual SaveChoice askAboutEdits(QWidget* parent, const QString& title, const QString& text)
    {
        return askToSave(parent, title, text);
    }
    // One of items from a short list; its index, or -1 when the user cancels.
    virtual int choose(QWidget* parent, const QString& title, const QString& prompt, const QStringList& items) = 0;
};

class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& title, const QString& text) override;
    QString ask(QWidget* parent, const QString& title, const QString& prompt) override;
    QString askWithText(QWidget* parent, const QString& title, const QString& prompt, const QString& initial) override;
    SaveChoice askAboutEdits(QWidget* parent, const QString& title, const QString& text) override;
    bool confirm(QWidget* parent, const QString& title, const QString& text) override;
    QString openFileName(QWidget* parent, const QString& title, const QStringList& filters) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                         const QStringList& filters, QString& filter) override;
    SaveChoice askToSave(QWidget* parent, const QString& title, const QString& text) override;
    int choose(QWidget* parent, const QString& title, const QString& prompt, const QStringList& items) override;
};

// Texts keep a carriage return between lines; Qt breaks lines at a line feed.
QString shownLines(QString text);

} // namespace quorvel
