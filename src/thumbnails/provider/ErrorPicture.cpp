/*
 * Draws a short red message on a transparent square, or gives back a null image when it cannot.
 */
#include "ErrorPicture.h"

#include "ThumbnailRenderer.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

QImage errorPicture(unsigned edge, const char *text)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || edge == 0 || edge > MaxThumbnailEdge)
        return QImage();
    QImage picture(static_cast<int>(edge), static_cast<int>(edge), QImage::Format_ARGB32);
    if (picture.isNull())
        return QImage();
    picture.fill(Qt::transparent);
    const unsigned tenth = edge / 10;
    if (tenth == 0)
        return picture;
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(255, 0, 0, 255));
    QFont font;
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setPixelSize(int(tenth));
    painter.setFont(font);
    // For an edge of 256, tenth is 25 and the baseline starts at (25, 115), as 231 / 2 rounds
    // down.
    painter.drawText(QPoint(int(tenth), int((edge - tenth) / 2)), QString::fromLatin1(text));
    // Painting ends before the return, so no painter is still active on the picture handed out.
    painter.end();
    return picture;
}
