/*
 * Sets the look every window is laid out for: the Fusion style, an 11-pixel sans-serif application
 * font, and a style sheet that puts each group box's caption inside its top border.
 */
#include "app/look.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace quorvel {

void applyLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
    qApp->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0 2px; }"
        "QRadioButton { spacing: 3px; }"));
}

} // namespace quorvel
