#include "FuzzSupport.h"
#include "MemoryStream.h"
#include "VstlFileHandling.h"

#include <QByteArray>

// The mesh-record reader: the handler's load of a file, and its load from a stream that
// cannot tell its size (as a zip entry hands it over); a mesh either loads is consistent as
// loaded, with the edges and shells it brings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = writeFuzzInput(data, size, "vstl");
    {
        StlObject object;
        VstlFileHandling handler(path, &object);
        if (handler.load() == 1)
            checkReadMesh(object);
    }
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    MemoryStream stream(bytes, {false, false});
    StlObject object;
    VstlFileHandling handler(QStringLiteral("input.vstl"), &object);
    if (handler.loadFromStream(&stream) == 1)
        checkReadMesh(object);
    return 0;
}
