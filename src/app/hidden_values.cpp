/*
 * Supplies the hidden prompts' fixed values and checks typed answers against SHA-256 hex digests,
 * which come from the settings when present and from built-in defaults otherwise.
 */
#include "app/hidden_values.h"

#include <QCryptographicHash>
#include <QSettings>

namespace quorvel {

HiddenValues HiddenValues::program()
{
    HiddenValues values;
    values.hintThreshold = 42;
    values.keySumTarget = 500;
    values.letterKey = 'Q';
    values.keyCode = QStringLiteral("QVLZ8P");
    values.credits = QStringLiteral("Quorvel was written by the Quorvel developers.\r"
                                    "Thank you for programming the TI-83 Plus.");
    // Settings are only read here; each digest falls back to the built-in one when its key is
    // absent.
    const QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("quorvel"));
    values.creditsAnswerSha256 =
        settings
            .value(QStringLiteral("hidden/creditsAnswerSha256"),
                   QByteArrayLiteral("21e6569c971ec3aad8dcde67f59982bc4f48246d36b63043981a0820d5279835"))
            .toByteArray();
    values.keyAnswerSha256 =
        settings
            .value(QStringLiteral("hidden/keyAnswerSha256"),
                   QByteArrayLiteral("4b009143672e5446c31234541aaa7e5133d7be5b9e35a81e784704cc4405faac"))
            .toByteArray();
    return values;
}

bool answerMatches(const QString& answer, const QByteArray& expectedSha256)
{
    // The answer is hashed as UTF-8 and turned to lowercase hex; the expected digest is trimmed
    // and lowercased, so a stored value with spaces or capitals still matches.
    const QByteArray digest =
        QCryptographicHash::hash(answer.toUtf8(), QCryptographicHash::Sha256).toHex();
    return digest == expectedSha256.trimmed().toLower();
}

} // namespace quorvel
