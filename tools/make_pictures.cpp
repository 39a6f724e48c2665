// Draws Quorvel's pictures: the splash picture, the window and desktop icons,
// the start-up panel picture and the 16 animation icons (a small calculator
// whose screen shows the hex digit 0 to F). Run it to refresh the PNG files
// under src/app/pictures, which the program ships as Qt resources:
//
//   QT_QPA_PLATFORM=offscreen build/.../bin/make_pictures src/app/pictures

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Colours shared by calculator() and splash(); Accent marks both the top-right key and the splash
// subtitle.
const QColor Case(38, 52, 74);
const QColor CaseLight(70, 92, 124);
const QColor Screen(176, 196, 150);
const QColor ScreenInk(30, 44, 28);
const QColor Key(214, 220, 230);
const QColor Accent(236, 148, 40);

QFont monoFont(int pixelSize, bool bold = true)
{
    QFont font("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A calculator seen from the front in a square of side pixels, its screen showing text.
QImage calculator(int side, const QString& text)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything is laid out on a 16 by 16 grid scaled by s, so one drawing serves every size:
    // side 32 gives s = 2 and a body from (5, 1) to (27, 31).
    const qreal s = side / 16.0;
    const QRectF body(2.5 * s, 0.5 * s, 11 * s, 15 * s);
    QLinearGradient shade(body.topLeft(), body.bottomRight());
    shade.setColorAt(0, CaseLight);
    shade.setColorAt(1, Case);
    // The outline is kept at least one pixel wide, since on 16-pixel icons s * 0.5 is only 0.5.
    painter.setPen(QPen(Case.darker(140), std::max<qreal>(1.0, s * 0.5)));
    painter.setBrush(shade);
    painter.drawRoundedRect(body, 1.6 * s, 1.6 * s);

    const QRectF screen(3.8 * s, 1.8 * s, 8.4 * s, 6 * s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Screen);
    painter.drawRect(screen);
    painter.setPen(ScreenInk);
    // Text of more than one character is shrunk to 0.62 of the size so it fits the screen, and
    // adding 0.5 rounds to the nearest pixel: side 16 with one digit gives 5.6 + 0.5 → 6 px, and
    // side 128 with "Z80" gives 27.776 + 0.5 → 28 px.
    painter.setFont(monoFont(static_cast<int>(5.6 * s * (text.size() > 1 ? 0.62 : 1.0) + 0.5)));
    painter.drawText(screen, Qt::AlignCenter, text);

    painter.setPen(Qt::NoPen);
    // A 3 by 3 grid of keys, each 2s wide on a 3s pitch from x = 4s, so the last column ends at
    // 12s, inside the body's right edge at 13.5s.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            painter.setBrush(row == 0 && column == 2 ? Accent : Key);
            painter.drawRect(QRectF((4.0 + column * 3.0) * s, (9.0 + row * 2.0) * s, 2.0 * s, 1.2 * s));
        }
    return image;
}

QImage splash()
{
    // The image is opaque, and the gradient below covers every pixel, so it needs no fill first.
    QImage image(450, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(24, 34, 52));
    sky.setColorAt(1, QColor(52, 72, 104));
    painter.fillRect(image.rect(), sky);

    // A faint listing of a real program in the background.
    painter.setFont(monoFont(11, false));
    // Alpha 90 keeps the listing faint behind the title.
    painter.setPen(QColor(120, 150, 190, 90));
    const char* lines[] = {"9D95:  EF4045   b_call(_ClrLCDFull)", "9D98:  EF0A45   b_call(_PutS)",
                           "9D9B:  EF7249   b_call(_GetKey)", "9D9E:  C9       ret"};
    // Four baselines 15 pixels apart, from 148 down to 193, below the title and subtitle.
    int y = 148;
    for (const char* line : lines) {
        painter.drawText(150, y, QString::fromLatin1(line));
        y += 15;
    }

    // Drawn at its own size of 112, so the icon is not rescaled.
    painter.drawImage(QRect(28, 34, 112, 112), calculator(112, "Z80"));

    painter.setPen(QColor(245, 247, 250));
    QFont title("DejaVu Sans");
    title.setPixelSize(44);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(160, 40, 280, 56), Qt::AlignLeft | Qt::AlignVCenter, "Quorvel");
    QFont subtitle("DejaVu Sans");
    subtitle.setPixelSize(14);
    painter.setFont(subtitle);
    painter.setPen(Accent);
    painter.drawText(QRect(162, 96, 280, 40), Qt::AlignLeft | Qt::TextWordWrap,
                     "Z80 hex workbench for the TI-83 Plus");
    return image;
}

bool save(const QImage& image, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    // A failure is reported here and returned, so main still writes the other pictures.
    if (!image.save(path)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Created before the argument check because QGuiApplication removes the Qt options it
    // recognises from argc and argv; it must also exist before any font is used.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = save(splash(), folder, "splash.png");
    // save is called before && ok, so an earlier failure never short-circuits the later writes.
    ok = save(calculator(32, "9D"), folder, "panel.png") && ok;
    ok = save(calculator(128, "Z80"), folder, "quorvel.png") && ok;
    ok = save(calculator(32, "Z80"), folder, "window-icon.png") && ok;
    static const char Hex[] = "0123456789ABCDEF";
    // Written as ficon00.png to ficon15.png, with the number zero-padded to two digits.
    for (int k = 0; k < 16; ++k)
        ok = save(calculator(16, QString(QChar::fromLatin1(Hex[k]))), folder,
                  QString("ficon%1.png").arg(k, 2, 10, QChar('0'))) && ok;
    return ok ? 0 : 1;
}
