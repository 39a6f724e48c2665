#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel {

// The fixed values of the main window's hidden hint and prompts. The two
// answers are held only as SHA-256 digests (hex), never as text.
struct HiddenValues {
    int hintThreshold = 0;   // hint score at which the hint message comes up
    int keySumTarget = 0;    // running sum of key codes that raises the first prompt
    int letterKey = 0;       // key code (upper-case letter) that raises the second
    QByteArray creditsAnswerSha256;
    QByteArray keyAnswerSha256;
    QString keyCode;         // shown when the second answer is right
    QString credits;         // shown when the first answer is right

    // The program's own values. The digests can be replaced in the settings
    // (keys hidden/creditsAnswerSha256 and hidden/keyAnswerSha256); nothing is written there.
    static HiddenValues program();
};

// Whether answer's SHA-256 digest is the hex digest expected.
bool answerMatches(const QString& answer, const QByteArray& expectedSha256);

} // namespace quorvel
