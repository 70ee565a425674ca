#pragma once

#include "ComTypes.h"

#include <QImage>

// What a bitmap handle refers to: a picture in 32-bit ARGB with alpha not premultiplied, as
// a thumbnail provider hands it to its caller, who frees it with deleteBitmap. An error
// picture (drawn in place of the file's content) says so, for callers that must not keep
// it as the file's thumbnail.
struct Bitmap
{
    QImage image;
    bool showsError = false;
};

// A handle to a copy of image in Format_ARGB32, or null when image is null or memory runs
// out.
HBITMAP createBitmap(const QImage &image, bool showsError = false);
void deleteBitmap(HBITMAP bitmap);
