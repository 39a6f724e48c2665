#pragma once

#include <QStyledItemDelegate>

namespace quorvel {

// Draws the listing's line numbers whole however narrow their column: a number
// too wide for it (1,000 and more in the window's layout) is drawn narrowed to
// fit instead of being cut to "1…".
class LineNumberDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // How much the text is narrowed to fit width pixels: 1 when it fits.
    static qreal squeezeFor(const QFontMetricsF& metrics, const QString& text, qreal width);
};

} // namespace quorvel
