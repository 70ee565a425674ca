#pragma once

#include "ComMemoryStream.h"
#include "FuzzSupport.h"
#include "ThumbnailRenderer.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>

// What the thumbnail readers' fuzz targets share: every input is read from a stream and
// prepared in both forms, whatever the binary test says, and each preparation's model is
// drawn at 64 pixels by the software back-end.

// The box a reader gathered holds finite values only (the start values are finite).
inline void checkThumbnailBounds(const ThumbnailBounds &bounds)
{
    for (int i = 0; i < 3; ++i)
        requireOf(std::isfinite(bounds.min[i]) && std::isfinite(bounds.max[i]) && std::isfinite(bounds.centre[i]),
                  "the reader's box is finite");
}

// The picture is 64 × 64, and each pixel is either background or opaque grey.
template <typename Reader>
void checkThumbnailPicture(const Reader &reader)
{
    checkThumbnailBounds(reader.bounds());
    const ThumbnailScene scene{reader.bounds(), [&reader](PrimitiveSink &sink) { reader.render(sink); }};
    const QImage picture = renderThumbnail(scene, 64, RenderBackend::Software);
    requireOf(picture.width() == 64 && picture.height() == 64, "the software back-end draws the picture");
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            requireOf(pixel == 0 || (qAlpha(pixel) == 255 && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel)),
                      "a pixel is background or opaque grey");
        }
    }
}

// Both preparations of the input, each on a reader of its own.
template <typename Reader, typename PrepareBinary, typename PrepareText>
void fuzzThumbnailReader(const std::uint8_t *data, std::size_t size, PrepareBinary prepareBinary,
                         PrepareText prepareText)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    for (int form = 0; form < 2; ++form) {
        Reader reader;
        ComMemoryStream stream(bytes);
        requireOf(reader.readStream(&stream), "a stream of the input is read");
        if (form == 0)
            prepareBinary(reader);
        else
            prepareText(reader);
        checkThumbnailPicture(reader);
    }
}
