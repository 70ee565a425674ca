#include "Bitmap.h"

#include <new>
#include <utility>

HBITMAP createBitmap(const QImage &image, bool showsError)
{
    if (image.isNull())
        return nullptr;
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The conversion gives a null image when it cannot allocate.
    if (argb.isNull())
        return nullptr;
    return new (std::nothrow) Bitmap{std::move(argb), showsError};
}

void deleteBitmap(HBITMAP bitmap)
{
    delete bitmap;
}
