#pragma once

#include <QRect>
#include <QtGlobal>

namespace quorvel {

// Window layouts are measured in twips, 1/1440 inch: 15 to a pixel at 96 dots
// per inch. Qt scales logical pixels on high-density screens.
constexpr int px(int twips) { return (twips + 7) / 15; }

constexpr QRect twipRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

} // namespace quorvel
