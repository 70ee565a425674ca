#pragma once

#include "PrimitiveSink.h"
#include "ReaderBounds.h"
#include "StreamContent.h"
#include "ThumbnailCamera.h"

#include <cstdint>
#include <vector>

// The slice-contour reader of the SLC thumbnails: a reader of its own, narrower than the
// program's, that takes only the contours. The content of a stream is told binary or text,
// then read into layers of boundaries (open polylines in the xy plane, each at its layer's
// height) with their box, and drawn as one line strip per boundary.
//
// Both forms are read as the program writes them: a header ending with the byte 0x1A, 256
// reserved bytes, a sample table (a count, unsigned, then four floats an entry, skipped),
// the layers (z, a boundary count, each boundary a point count, a gap count and the
// points) and an end mark (a height and the count 0xFFFFFFFF). Text without the 0x1A byte
// holds the layers alone. No count is trusted: nothing is read outside the content, and a
// boundary the remaining bytes cannot hold ends the reading with what was read.
//
// The box keeps the readers' rule (ReaderBounds.h): each boundary grows a range of its own
// from the start values, which then lowers the box's minima and raises its maxima. Its z
// runs from the first layer read, when that layer is kept, to the last boundary kept; both
// stay 0 otherwise. The reader is always valid: whatever content the stream gave is drawn,
// even when it holds nothing to draw.
class SlcFile
{
public:
    struct Boundary
    {
        std::vector<float> points; // x, y pairs in file order
        float z = 0;
    };
    using Layer = std::vector<Boundary>;

    virtual ~SlcFile() = default;

    // The stream's content in place of what was held, and the binary flag set by isBinary.
    // False when the stream cannot be read (StreamContent::load).
    bool readStream(IStream *stream);
    // After the header's 0x1A byte and 256 reserved bytes: binary when those bytes run out
    // or when one of the next 99 is 0x80 or more; text when there is no 0x1A byte.
    bool isBinary() const;
    // The binary form into the layers; the content is freed. True when the end mark came.
    bool prepareForRenderBinary();
    // The text form into the layers; the content is freed.
    void prepareForRenderAscii();
    // One line strip per boundary, layer by layer, in file order.
    void render(PrimitiveSink &sink) const;

    bool binary() const { return m_binary; }
    bool valid() const { return true; }
    const std::vector<Layer> &layers() const { return m_layers; }
    const float *minCoord() const { return m_minCoord; }
    const float *maxCoord() const { return m_maxCoord; }
    // The box with its centre, for the camera.
    ThumbnailBounds bounds() const;

private:
    void startLayers();
    // A boundary read in full joins the box and the layer.
    void addBoundary(Layer &layer, Boundary boundary);
    // A layer read joins the layers (binary: only when it holds a boundary); the first one
    // read sets the box's lowest z.
    void addLayer(Layer layer, float z, std::uint32_t index, bool keepEmpty);
    // The top of the box from the last boundary kept.
    void finishLayers();
    bool readBinary(const unsigned char *data, std::size_t length);
    void readText(const char *text, std::size_t length);

    bool m_binary = true;
    StreamContent m_content;
    float m_minCoord[3] = {RangeStartMin, RangeStartMin, 0};
    float m_maxCoord[3] = {RangeStartMax, RangeStartMax, 0};
    std::vector<Layer> m_layers;
    // The height of the last boundary kept, for the top of the box.
    bool m_hasBoundary = false;
    float m_lastBoundaryZ = 0;
};
