#pragma once

#include "app/dialogs.h"
#include "app/hidden_values.h"
#include "app/main_window.h"
#include "app/search_window.h"
#include "support/window_access.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeView>

#include <deque>
#include <memory>
#include <vector>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace quorvel::testing_support {

// Message boxes and prompts that a test answers and reads back.
class FakeDialogs : public Dialogs {
public:
    struct Shown {
        QString title;
        QString text;
    };

    void message(QWidget*, const QString& title, const QString& text) override
    {
        messages.push_back({title, text});
    }
    QString ask(QWidget*, const QString& title, const QString& prompt) override
    {
        prompts.push_back({title, prompt});
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }

    QString askWithText(QWidget* parent, const QString& title, const QString& prompt, const QString& initial) override
    {
        initialTexts.push_back(initial);
        return ask(parent, title, prompt);
    }
    SaveChoice askAboutEdits(QWidget*, const QString& title, const QString& text) override
    {
        editQuestions.push_back({title, text});
        if (editChoices.empty())
            return SaveChoice::Cancel;
        const SaveChoice choice = editChoices.front();
        editChoices.pop_front();
        return choice;
    }
    QStringList initialTexts;
    std::vector<Shown> editQuestions;
    std::deque<SaveChoice> editChoices; // Cancel when none is left

    bool confirm(QWidget*, const QString& title, const QString& text) override
    {
        questions.push_back({title, text});
        if (confirmations.empty())
            return false;
        const bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }

    QString openFileName(QWidget*, const QString& title, const QStringList&) override
    {
        fileTitles.push_back(title);
        return takeFile();
    }
    QString saveFileName(QWidget*, const QString& title, const QString& suggested, const QStringList& filters,
                         QString& filter) override
    {
        fileTitles.push_back(title);
        offeredFilters = filters;
        suggestedFile = suggested;
        if (!chosenFilter.isEmpty())
            filter = chosenFilter;
        return takeFile();
    }

    std::vector<Shown> messages;
    std::vector<Shown> prompts;
    std::vector<Shown> questions;
    QStringList fileTitles;
    std::deque<QString> files; // the answers to file dialogs; cancelled when none is left
    QString chosenFilter;      // the filter the user picks in a save dialog; the first offered when empty
    QStringList offeredFilters;
    QString suggestedFile;

private:
    QString takeFile()
    {
        if (files.empty())
            return {};
        QString file = files.front();
        files.pop_front();
        return file;
    }

public:
    std::deque<QString> answers;
    std::deque<bool> confirmations; // Cancel when none is left

    SaveChoice askToSave(QWidget*, const QString& title, const QString& text) override
    {
        saveQuestions.push_back({title, text});
        if (saveChoices.empty())
            return SaveChoice::Cancel;
        const SaveChoice choice = saveChoices.front();
        saveChoices.pop_front();
        return choice;
    }
    int choose(QWidget*, const QString& title, const QString&, const QStringList& items) override
    {
        chooseTitles.push_back(title);
        offeredItems = items;
        if (choices.empty())
            return -1;
        const int choice = choices.front();
        choices.pop_front();
        return choice;
    }

    std::vector<Shown> saveQuestions;
    std::deque<SaveChoice> saveChoices; // Cancel when none is left
    QStringList chooseTitles;
    QStringList offeredItems;
    std::deque<int> choices; // the index picked from a list; cancelled when none is left
};

// A small command table with the shapes the windows care about, and three ROM calls.
inline const char* FixtureCommands =
    "\"nop\",\"1\",\"00\",\"\",\"\",\"\"\r\n"
    "\"ret\",\"1\",\"C9\",\"\",\"\",\"\"\r\n"
    "\"ld a,xx\",\"2\",\"3E\",\"XX\",\"\",\"\"\r\n"
    "\"ld hl,yyxx\",\"3\",\"21\",\"XX\",\"YY\",\"\"\r\n"
    "\"ld hl,(yyxx)\",\"3\",\"2A\",\"XX\",\"YY\",\"\"\r\n"
    "\"b_call(yyxx)\",\"3\",\"EF\",\"XX\",\"YY\",\"\"\r\n"
    "\"ld ix,yyxx\",\"4\",\"DD\",\"21\",\"XX\",\"YY\"\r\n";
inline const char* FixtureEntries =
    "\"_ClrLCDFull\",\"4540h\"\r\n\"_PutS\",\"450Ah\"\r\n\"_GetKey\",\"4972h\"\r\n";

inline QByteArray sha256(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Hidden values of the tests' own, so that the program's stay unknown here.
inline HiddenValues testHiddenValues()
{
    HiddenValues values;
    values.hintThreshold = 12;
    values.keySumTarget = 150;
    values.letterKey = 'K';
    values.creditsAnswerSha256 = sha256(QStringLiteral("1234567890123456789012345678"));
    values.keyAnswerSha256 = sha256(QStringLiteral("abc123"));
    values.keyCode = QStringLiteral("ABC1DE");
    values.credits = QStringLiteral("By the Quorvel developers");
    return values;
}

// The listing as the view shows it, one "line|address|command|opcode" a row.
inline QStringList shownRows(const Form1& window)
{
    QStringList rows;
    const QAbstractItemModel* model = Form1Access(window).ListView1->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->data(model->index(row, column)).toString();
        rows << cells.join('|');
    }
    return rows;
}

// A main window over data files in a folder of its own.
class WindowFixture {
public:
    // A null text leaves that file out.
    explicit WindowFixture(const char* commands = FixtureCommands, const char* entries = FixtureEntries)
    {
        write("z80new2.txt", commands);
        write("entrydb.txt", entries);
        // The assembler source's names: the program's own, beside the test program.
        for (const QString name : {"ramaddrs.txt", "iyflags.txt", "equates.txt"})
            QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(name), folder.filePath(name));
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<Form1>(folder.path(), testHiddenValues(), std::move(fake));
        window->Form_Load();
        window->show();
    }

    // The search window has no owner; it goes with the test's main window.
    ~WindowFixture()
    {
        if (window)
            delete window->searchWindow();
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<Form1> window;

private:
    void write(const QString& name, const char* text)
    {
        if (!text)
            return;
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
};

} // namespace quorvel::testing_support
