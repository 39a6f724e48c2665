/*
 * Loads a named picture from the :/pictures/ resources, registering that resource set on the first
 * call.
 */
#include "app/pictures.h"

static void registerPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace quorvel {

QPixmap picture(const QString& name)
{
    static const bool registered = (registerPictures(), true);
    (void)registered;
    return QPixmap(QStringLiteral(":/pictures/") + name);
}

} // namespace quorvel
