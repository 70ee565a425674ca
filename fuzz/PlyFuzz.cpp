#include "FuzzSupport.h"
#include "PlyFileHandling.h"

// The PLY reader: the handler's estimate and its load, which tells text from binary by the
// header; a mesh it loads is checked and, unless all its faces were flat (they load as
// deleted triangles), built on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = writeFuzzInput(data, size, "ply");
    StlObject object;
    PlyFileHandling handler(path, &object);
    handler.estimateMemory();
    if (handler.load() != 1)
        return 0;
    if (object.liveTriangleCount() > 0)
        checkLoadedMesh(object);
    else
        checkReadMesh(object);
    return 0;
}
