#include "SlcFile.h"
#include "ThumbnailFuzzChecks.h"

#include <cmath>

namespace {

// Every kept point of the slice-contour thumbnail's layers lies in its box when it is
// finite; a boundary's height is its layer's.
void checkSlcLayers(const SlcFile &reader)
{
    for (const SlcFile::Layer &layer : reader.layers()) {
        for (const SlcFile::Boundary &boundary : layer) {
            requireOf(boundary.points.size() % 2 == 0, "a boundary holds whole points");
            requireOf(std::isnan(boundary.z) || boundary.z == layer.front().z || std::isnan(layer.front().z),
                      "a boundary lies at its layer's height");
            for (std::size_t i = 0; i < boundary.points.size(); ++i) {
                const float v = boundary.points[i];
                requireOf(!std::isfinite(v) || (v >= reader.minCoord()[i % 2]), "a point is not below the box");
            }
        }
    }
}

} // namespace

// The SLC thumbnail reader: the stream read, the binary and the text preparation, and the
// model drawn in software.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzThumbnailReader<SlcFile>(
        data, size,
        [](SlcFile &reader) {
            reader.prepareForRenderBinary();
            checkSlcLayers(reader);
        },
        [](SlcFile &reader) {
            reader.prepareForRenderAscii();
            checkSlcLayers(reader);
        });
    return 0;
}
