#include "FuzzSupport.h"
#include "MemoryStream.h"
#include "SlcFileHandling.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SlicePoint.h"
#include "SliceStack.h"

#include <QByteArray>

#include <cmath>

namespace {

// A stack that loaded has a layer, its heights finite and only finite points: the readers
// drop the layers and boundaries that are not. The binary reader also drops a layer below
// the last from the third on (the text reader keeps the file's order).
void checkLoadedStack(StlObject &object, bool binary)
{
    requireOf(object.hasSliceStack(), "a loaded file has a slice stack");
    const SliceStack &stack = *object.sliceStack();
    requireOf(!stack.layers.empty(), "a loaded stack has a layer");
    for (std::size_t i = 0; i < stack.layers.size(); ++i) {
        const SliceLayer *layer = stack.layers[i];
        requireOf(layer && std::isfinite(layer->z), "layers lie at finite heights");
        requireOf(!binary || i < 2 || layer->z >= stack.layers[i - 1]->z, "binary layers from the third on ascend");
        for (const SliceContour *contour : layer->contours) {
            requireOf(contour != nullptr, "a layer lists only contours");
            for (const SlicePoint *p : contour->points)
                requireOf(p && std::isfinite(p->x) && std::isfinite(p->y), "contour points are finite");
        }
    }
}

// The load into a fresh object, checked when it succeeds; every point record it took is
// given back with the object, whether the load succeeded or not.
template <typename Load>
void loadAndCheck(bool binary, Load load)
{
    const std::size_t liveBefore = SlicePoint::recordPool().liveBlocks();
    {
        StlObject object;
        if (load(object) == 1)
            checkLoadedStack(object, binary);
    }
    requireOf(SlicePoint::recordPool().liveBlocks() == liveBefore, "a load's point records go back with its stack");
}

} // namespace

// The slice-contour readers: the handler's load, which tells text from binary (the binary
// layers then read straight into point records, the file telling its size), and the binary
// reader on a stream that cannot tell its size (the layers through a buffer).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = writeFuzzInput(data, size, "slc");
    loadAndCheck(false, [&](StlObject &object) { return SlcFileHandling(path, &object).load(); });
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    loadAndCheck(true, [&](StlObject &object) {
        MemoryStream stream(bytes, {false, false});
        return SlcFileHandling(QStringLiteral("input.slc"), &object).loadFromStream(&stream);
    });
    return 0;
}
