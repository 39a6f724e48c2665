/*
 * Paints line numbers squeezed sideways when the column is too narrow, instead of letting the
 * style elide them. paint keeps the standard painting when the text fits with room to spare.
 * Otherwise it draws the cell without text and then the number scaled by the factor squeezeFor
 * gives.
 */
#include "app/line_number_delegate.h"

#include <QApplication>
#include <QPainter>

namespace quorvel {

qreal LineNumberDelegate::squeezeFor(const QFontMetricsF& metrics, const QString& text, qreal width)
{
    const qreal needed = metrics.horizontalAdvance(text);
    // Width over needed advance: text needing 40 px in 30 px gives 0.75. Text of zero advance
    // returns 1, so nothing divides by zero.
    return needed <= width || needed <= 0 ? 1.0 : width / needed;
}

void LineNumberDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // One pixel is kept clear at each side.
    const QRectF space = QRectF(item.rect).adjusted(1, 0, -1, 0);
    const qreal squeeze = squeezeFor(QFontMetricsF(item.font), text, space.width());
    // Standard painting needs a factor of about 1 and 8 pixels of slack over the text in the full
    // cell; a number that only just fits is also drawn by hand below.
    if (squeeze >= 1.0 - 1e-9 && QFontMetricsF(item.font).horizontalAdvance(text) + 8 <= item.rect.width()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The background and selection as usual, then the number drawn by hand.
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                           : QPalette::Text));
    // A foreground brush from the model, such as the stale gray, overrides the palette colour.
    if (const QVariant foreground = index.data(Qt::ForegroundRole); foreground.canConvert<QBrush>())
        painter->setPen(foreground.value<QBrush>().color());
    painter->translate(space.left(), space.top());
    // The rectangle's width is divided by the same factor, so after scaling it covers exactly
    // space.width().
    painter->scale(squeeze, 1.0);
    painter->drawText(QRectF(0, 0, space.width() / squeeze, space.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

} // namespace quorvel
