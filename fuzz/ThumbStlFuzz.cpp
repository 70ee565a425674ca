#include "StlFile.h"
#include "ThumbnailFuzzChecks.h"

// The STL thumbnail reader: the stream read, the binary and the text preparation, and the
// model drawn in software. The binary form draws from the content; the text form from its
// facets, which it holds only when valid.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzThumbnailReader<StlFile>(
        data, size,
        [size](StlFile &reader) {
            reader.prepareForRenderBinary();
            requireOf(reader.valid() == (size >= StlFile::MinimumBinaryLength), "binary validity follows the length");
        },
        [](StlFile &reader) {
            const bool valid = reader.prepareForRenderAscii();
            requireOf(valid == reader.valid() && valid == !reader.facets().empty(), "text validity is having a facet");
        });
    return 0;
}
