#pragma once

#include <QString>

#include <string>

namespace quorvel {

// Texts as the translation core reads them: one 8-bit character for each
// character of a box, so that positions in the program text agree.
inline std::string toBytes(const QString& text) { return text.toLatin1().toStdString(); }

inline QString fromBytes(const std::string& text) { return QString::fromLatin1(text); }

} // namespace quorvel
