// Draws the wizard's pictures into a folder, as resources/ ships them:
//     drawResources <folder>
// Run it under the offscreen platform with the DejaVu fonts installed, so that the pictures come
// out the same on every machine.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>

namespace {

const QColor night(0x10, 0x14, 0x1c);
const QColor dusk(0x22, 0x2c, 0x3c);
const QColor ember(0xf0, 0x8c, 0x28);
const QColor frost(0xe8, 0xee, 0xf6);

QFont sansFont(int pixelSize, int weight = QFont::Normal)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void fillDarkBackground(QPainter &painter, const QRect &area)
{
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0.0, dusk);
    gradient.setColorAt(1.0, night);
    painter.fillRect(area, gradient);
}

// The mark: three stacked frames, like render buckets, with a glowing corner.
void drawMark(QPainter &painter, const QPointF &centre, qreal size)
{
    painter.save();
    painter.translate(centre);
    const qreal step = size / 6;
    for (int i = 2; i >= 0; --i) {
        QColor colour = i == 0 ? ember : frost;
        colour.setAlpha(255 - i * 70);
        painter.setPen(QPen(colour, size / 18));
        painter.setBrush(Qt::NoBrush);
        const QRectF frame(-size / 2 + i * step, -size / 2 + i * step, size - 2 * i * step,
                           size - 2 * i * step);
        painter.drawRoundedRect(frame.translated(-i * step / 2, -i * step / 2), size / 12,
                                size / 12);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ember);
    painter.drawEllipse(QPointF(size / 4, size / 4), size / 10, size / 10);
    painter.restore();
}

QImage startPicture()
{
    QImage image(1024, 600, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    fillDarkBackground(painter, image.rect());

    // A field of faint light points, placed by a fixed rule so that every run draws the same.
    for (int i = 0; i < 400; ++i) {
        const int x = (i * 7919) % 1024;
        const int y = (i * 104729) % 600;
        QColor colour = frost;
        colour.setAlpha(20 + (i * 37) % 90);
        painter.fillRect(QRectF(x, y, 2, 2), colour);
    }
    QRadialGradient glow(QPointF(760, 300), 320);
    glow.setColorAt(0.0, QColor(ember.red(), ember.green(), ember.blue(), 90));
    glow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.fillRect(image.rect(), glow);

    drawMark(painter, QPointF(760, 300), 220);

    painter.setPen(frost);
    painter.setFont(sansFont(96, QFont::Bold));
    painter.drawText(QRect(70, 170, 560, 130), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Vantoq"));
    painter.setPen(ember);
    painter.setFont(sansFont(28));
    painter.drawText(QRect(76, 300, 560, 50), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Render farm setup"));
    painter.setPen(QColor(frost.red(), frost.green(), frost.blue(), 160));
    painter.setFont(sansFont(17));
    painter.drawText(QRect(78, 360, 560, 60), Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("Installs and updates the farm's package\nin one shared root "
                                    "folder."));
    return image;
}

QImage logoPicture()
{
    QImage image(100, 128, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawMark(painter, QPointF(50, 50), 64);
    painter.setPen(frost);
    painter.setFont(sansFont(17, QFont::Bold));
    painter.drawText(QRect(0, 92, 100, 28), Qt::AlignCenter, QStringLiteral("Vantoq"));
    return image;
}

QImage stampPicture()
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(50, 50);
    painter.setPen(QPen(ember, 3));
    painter.setBrush(dusk);
    painter.drawEllipse(centre, 44, 44);
    painter.setPen(QPen(ember, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 37, 37);
    // Small teeth around the rim make it read as a stamp.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ember);
    for (int i = 0; i < 24; ++i) {
        const double angle = i * M_PI / 12;
        painter.drawEllipse(QPointF(50 + 47 * std::cos(angle), 50 + 47 * std::sin(angle)), 1.6,
                            1.6);
    }
    painter.setPen(frost);
    painter.setFont(sansFont(30, QFont::Bold));
    painter.drawText(QRect(0, 22, 100, 40), Qt::AlignCenter, QStringLiteral("20"));
    painter.setFont(sansFont(11, QFont::Bold));
    painter.drawText(QRect(0, 56, 100, 18), Qt::AlignCenter, QStringLiteral("YEARS"));
    return image;
}

QImage footerPicture()
{
    QImage image(1024, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    fillDarkBackground(painter, image.rect());
    painter.fillRect(QRect(0, 0, 1024, 3), ember);
    drawMark(painter, QPointF(70, 52), 50);
    painter.setPen(frost);
    painter.setFont(sansFont(26, QFont::Bold));
    painter.drawText(QRect(120, 0, 880, 100), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Every frame, every node, one root."));
    return image;
}

bool save(const QImage &image, const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (image.save(path, "PNG"))
        return true;
    QTextStream(stderr) << "drawResources: cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: drawResources <folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool saved = save(startPicture(), folder, QStringLiteral("page_start.png")) &&
                       save(logoPicture(), folder, QStringLiteral("Vantoq_Logo.png")) &&
                       save(stampPicture(), folder, QStringLiteral("stamp_20years.png")) &&
                       save(footerPicture(), folder, QStringLiteral("footer.png"));
    return saved ? 0 : 1;
}
