#include "FuzzSupport.h"
#include "StlFileHandling.h"
#include "StlTextReader.h"
#include "VStdFile.h"

// The text STL reader: word by word with the smallest buffer, so that words and facets cross
// its refills, then as the loader drives it; a mesh it loads is checked and built on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = writeFuzzInput(data, size);
    {
        VStdFile file(path, VStdFile::ReadBinary);
        StlTextReader reader(file, 1024);
        StlFacetRecord facet{};
        if (reader.readSolidKeyword())
            while (reader.nextFacet(facet) == StlTextReader::Result::Facet) {
            }
    }
    StlObject object;
    StlFileHandling handler(path, &object);
    requireOf(handler.estimateMemory() == 330 * std::int64_t(handler.countTriangles()), "the estimate follows the count");
    if (handler.loadAsciiFile() == 1)
        checkLoadedMesh(object);
    return 0;
}
