#include "FuzzSupport.h"
#include "StlFileHandling.h"
#include "VStdFile.h"

// The binary STL readers: the handler's load, which first decides between text and binary,
// the handler's binary reader, and the mesh library's reader of a binary body on a stream;
// a mesh any of them loads is checked and built on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = writeFuzzInput(data, size);
    {
        StlObject object;
        StlFileHandling handler(path, &object);
        handler.countTriangles();
        if (handler.load() == 1)
            checkLoadedMesh(object);
    }
    {
        StlObject object;
        StlFileHandling handler(path, &object);
        if (handler.loadBinaryFile() == 1)
            checkLoadedMesh(object);
    }
    StlObject object;
    VStdFile stream(path, VStdFile::ReadBinary);
    if (object.readBinaryStl(stream) != 0 && object.liveTriangleCount() > 0)
        checkLoadedMesh(object);
    return 0;
}
