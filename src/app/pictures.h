#pragma once

#include <QPixmap>
#include <QString>

namespace quorvel {

// A picture of the program's own by file name ("splash.png"). The pictures live
// in a static library, whose resources register only when asked; this asks once.
QPixmap picture(const QString& name);

} // namespace quorvel
