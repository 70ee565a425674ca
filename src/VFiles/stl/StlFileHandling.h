#pragma once

#include "FileHandling.h"
#include "MemoryCheckHook.h"
#include "SplitPartFile.h"

#include <cstdint>

class SplittingFileStl;

// Reads and writes STL files, text and binary, for one mesh object. The readers hand every
// facet to the mesh object's intake, which welds the corners into shared vertices; edges and
// shells are left to the caller.
//
// Files: StlFileHandling.cpp (load, count, save), StlFileHandlingSplit.cpp (the glance at a
// file too large to load and its split into part files, with SplittingFileStl).
class StlFileHandling : public FileHandling
{
public:
    StlFileHandling();
    StlFileHandling(const QString &filePath, StlObject *stlObj);

    // The text reader when the file is taken for text (isTextStl), else the binary one.
    int load() override;
    // 330 bytes per facet of the file (countTriangles); 0 when it cannot be read.
    std::int64_t estimateMemory(VBaseStream *stream = nullptr) override;
    int loadAsciiFile() override;
    int loadBinaryFile() override;
    // Write every triangle that is not deleted, through _transform when one is set.
    int saveAsciiFile() override;
    int saveBinaryFile() override;

    // Facets of the file: the lines holding "endfacet" in a text file; the declared count of a
    // binary one, at most the whole records the file holds; 0 when the file cannot be opened.
    std::uint32_t countTriangles() const;
    // Whether the file is taken for text; loading and counting follow it. A file whose size is
    // exactly the header, the count and the records its count declares is binary, whatever its
    // header says. Any other file is text when it opens with "solid" (after an optional UTF-8
    // byte-order mark) and a whole text facet follows; failing that, when its first 99 bytes
    // are all below 0x80.
    bool isTextStl() const;

    // --- glance and split (StlFileHandlingSplit.cpp) ----------------------------------

    // Reads the facet count, one centroid per facet, the box and its longest axis into the
    // SplittingFileStl, without building a mesh: 1 complete, 2 the data ended early (before
    // the declared count or "endsolid"), 4 memory short, 0 failure (logged).
    int glanceLoading() override;
    int glanceLoadingAscii();
    int glanceLoadingBinary();
    // After a glance, with partCount and outputFolder set: writes every facet to the part its
    // centroid falls in. 1 complete; 2 the source ended early, changed since the glance, or a
    // part file could not be written; 0 failure (logged): no parts, no output folder, nothing
    // to cut, an unreadable source.
    int doSplittingFile() override;
    // Creates part files <folder>/<name>_<i>.stl, each with its header; false, logged, when
    // one cannot be created.
    bool openSplitPartFiles(SplitParts &parts, bool binary);
    int splitAsciiFile();
    int splitBinaryFile();

    static constexpr std::int64_t BytesPerTriangle = MeshBytesPerTriangle;
    static constexpr std::uint32_t MaxFacets = 50000000;

private:
    SplittingFileStl &splitting() const;
    // Each part's count, written in place, then the parts closed: false when a write fell short.
    bool closeSplitPartFiles(SplitParts &parts, bool binary);
};
