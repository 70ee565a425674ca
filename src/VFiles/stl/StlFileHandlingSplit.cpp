// The glance at an STL file too large to load and its split into part files.
//
// The glance reads the file once, keeping one centroid per facet (in doubles, in file order)
// and the box of the corners; the split reads it again and copies each facet to the part its
// centroid falls in. Both read in large blocks and hold nothing else of the mesh. A facet is
// written only once it is complete, and each part's count is written in place when it is
// closed, so a part declares what it holds even when the source ends early or a centroid
// lies within rounding distance of a boundary.
#include "StlFileHandling.h"

#include "FacetBox.h"
#include "FileLog.h"
#include "HugePages.h"
#include "MemoryCheckHook.h"
#include "PercentProgress.h"
#include "Progress.h"
#include "SplittingFileStl.h"
#include "StlBinaryLayout.h"
#include "StlTextReader.h"
#include "VStdFile.h"

#include <cstring>
#include <limits>
#include <new>

// A macro, so that __FILE__ and __LINE__ expand where the message is logged.
#define STL_LOG(function, ...) writeFileLog(__TIMESTAMP__, __FILE__, __LINE__, function, __VA_ARGS__)

using namespace StlBinaryLayout;

namespace {

const char *const SourceEnded = "ERROR: source ended after %u of %u facets";
const char *const SourceGrew = "ERROR: the source holds more facets than the %u the glance found";

// A facet is twelve floats: the normal at 0 to 2, then the corners at 3, 6 and 9. Corner x values
// of 0, 3 and 6 give a centroid x of 3.
Point3d centroidOf(const float *facet)
{
    // The cast on the first term carries the whole sum in double, so large coordinates neither
    // overflow nor round as coarsely as a float sum would.
    return Point3d((double(facet[3]) + facet[6] + facet[9]) / 3, (double(facet[4]) + facet[7] + facet[10]) / 3,
                   (double(facet[5]) + facet[8] + facet[11]) / 3);
}

// The box and axis of the glance; a glance without a finite corner has an empty box at 0.
void storeBox(SplittingFile &splitting, const FacetBox &box)
{
    splitting.boxMin = box.isEmpty() ? Point3d() : box.min;
    splitting.boxMax = box.isEmpty() ? Point3d() : box.max;
    splitting.axis = static_cast<std::uint16_t>((splitting.boxMax - splitting.boxMin).dominantAxis());
}

std::uint32_t elementCountOf(const std::vector<Point3d> &centroids)
{
    return static_cast<std::uint32_t>(centroids.size());
}

// Writes the words StlTextReader looks for, in the order it expects them, so a part can be read
// back by the same reader.
void appendFacetText(SplitPartFile &part, const StlFacetRecord &facet)
{
    const auto appendTriple = [&part](const char *lead, const float *values) {
        part.append(lead);
        for (int k = 0; k < 3; ++k) {
            if (k > 0)
                part.append(" ");
            part.appendNumber(values[k]);
        }
        part.append("\n");
    };
    appendTriple("  facet normal ", facet.data());
    part.append("    outer loop \n");
    for (int corner = 1; corner <= 3; ++corner)
        appendTriple("      vertex ", facet.data() + 3 * corner);
    part.append("    endloop\n  endfacet\n");
}

} // namespace

// The cast is unchecked: _splittingFile has to be set, and to a SplittingFileStl, before any
// glance or split method runs.
SplittingFileStl &StlFileHandling::splitting() const
{
    return static_cast<SplittingFileStl &>(*_splittingFile);
}

int StlFileHandling::glanceLoading()
{
    SplittingFileStl &split = splitting();
    // Both readers append to this list, so it has to start empty. The count stays 0 when a reader
    // fails or runs short of memory, even if some centroids were already stored.
    split.centroids.clear();
    split.elementCount = 0;
    callProgressSink(-2, SplittingFile::PreloadingTask, SplittingFile::progressName(_filePath));
    const int result = isTextStl() ? glanceLoadingAscii() : glanceLoadingBinary();
    callProgressSink(-1, 0);
    return result;
}

int StlFileHandling::glanceLoadingBinary()
{
    static const char *const function = "StlFileHandling::glanceLoadingBinary";
    VStdFile file;
    if (!file.open(_filePath, VStdFile::ReadBinary)) {
        STL_LOG(function, "ERROR:!fin.is_open()");
        return 0;
    }
    const std::int64_t size = file.size();
    std::uint32_t declared = 0;
    if (size <= 0 || !readCountedHeader(file, declared)) {
        STL_LOG(function, "ERROR:fin.eof()");
        return 0;
    }
    if (declared == 0) {
        STL_LOG(function, "ERROR:nTriangle<1");
        return 0;
    }
    // The list is sized for the records that are there, not for a count the data belies.
    const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(declared, recordsHeld(size)));
    SplittingFileStl &split = splitting();
    try {
        // A refusal by the memory check is thrown as bad_alloc so that it takes the same way out
        // as a failed reservation.
        if (memoryCheckRefuses(std::uint64_t(n) * sizeof(Point3d)))
            throw std::bad_alloc();
        // The list is filled at once: huge pages, faulted in up front, spare it most faults.
        Platform::reserveOnHugePages(split.centroids, n);
        Platform::prefaultPages(split.centroids.data(), split.centroids.capacity() * sizeof(Point3d));
    } catch (const std::bad_alloc &) {
        STL_LOG(function, "-ERROR###");
        return 4;
    }

    PercentProgress progress(n);
    FacetBox box;
    // The lower bound of one record matters when the file declares facets but holds no whole
    // record: n is then 0, the loop is skipped and the result is 2.
    std::vector<unsigned char> block(std::min<std::size_t>(BlockRecords, std::max<std::uint32_t>(n, 1)) * RecordSize);
    bool ended = false;
    while (split.centroids.size() < n && !ended) {
        // The last block asks for just the records still due, so the list never outgrows its
        // reservation and bytes behind the last record are not taken for facets.
        const std::size_t wanted = std::min<std::size_t>(BlockRecords, n - split.centroids.size()) * RecordSize;
        // The division drops a record cut off at the end: 120 bytes make 2 records of 50. A short
        // read also sets ended, so the loop cannot spin without progress.
        const std::size_t records = readAvailable(file, block.data(), wanted, ended) / RecordSize;
        progress.report(std::int64_t(split.centroids.size()));
        for (std::size_t r = 0; r < records; ++r) {
            float facet[RecordFloats];
            // Copied out rather than read in place, because records of 50 bytes do not keep their
            // floats aligned; the two attribute bytes are left behind.
            std::memcpy(facet, block.data() + r * RecordSize, sizeof facet); // the host is little-endian
            split.centroids.push_back(centroidOf(facet));
            box.include(facet);
        }
    }
    split.elementCount = elementCountOf(split.centroids);
    storeBox(split, box);
    // Compared with the declared count, not n: a file that declares 1000 facets and holds 900 has
    // all its records read and still reports 2.
    if (split.elementCount < declared) {
        STL_LOG(function, SourceEnded, split.elementCount, declared);
        return 2;
    }
    return 1;
}

// The number of facets is not known beforehand, so the list grows as they come and progress is
// measured in bytes.
int StlFileHandling::glanceLoadingAscii()
{
    static const char *const function = "StlFileHandling::glanceLoadingAscii";
    VStdFile file;
    if (!file.open(_filePath, VStdFile::ReadBinary)) {
        STL_LOG(function, "ERROR: fin==0");
        return 0;
    }
    const std::int64_t size = file.size();
    if (size <= 0)
        return 0;
    StlTextReader reader(file, readBlockFor(size));
    if (!reader.readSolidKeyword()) {
        STL_LOG(function, "ERROR:command!=solid");
        return 0;
    }
    SplittingFileStl &split = splitting();
    PercentProgress progress(size);
    FacetBox box;
    StlFacetRecord facet{};
    StlTextReader::Result ending = StlTextReader::Result::EndOfData;
    try {
        // The size test stands first, so at the limit no further facet is read; ending then still
        // says Facet, and the result is 2.
        while (split.centroids.size() < std::numeric_limits<std::uint32_t>::max()
               && (ending = reader.nextFacet(facet)) == StlTextReader::Result::Facet) {
            split.centroids.push_back(centroidOf(facet.data()));
            box.include(facet.data());
            progress.report(reader.bytesConsumed());
        }
    } catch (const std::bad_alloc &) {
        STL_LOG(function, "-ERROR###");
        return 4;
    }
    split.elementCount = elementCountOf(split.centroids);
    storeBox(split, box);
    // Just "endsolid" counts as complete. The end of the data, a broken facet or an overlong word
    // gives 2, with the facets before it kept for the split.
    return ending == StlTextReader::Result::EndSolid ? 1 : 2;
}

int StlFileHandling::doSplittingFile()
{
    static const char *const function = "StlFileHandling::doSplittingFile";
    SplittingFileStl &split = splitting();
    const QString problem = split.settingsProblem();
    if (!problem.isEmpty()) {
        STL_LOG(function, "%s", problem.toUtf8().constData());
        return 0;
    }
    if (!split.computePartition()) {
        STL_LOG(function, "ERROR: nothing to split: no facet was glanced, or the box has no extent");
        return 0;
    }
    callProgressSink(-2, SplittingFile::SplittingTask, SplittingFile::progressName(_filePath));
    // Stays 0 when memory runs out in the split: unwinding destroys the part objects, and the
    // closing progress call below is still made.
    int result = 0;
    try {
        result = isTextStl() ? splitAsciiFile() : splitBinaryFile();
    } catch (const std::bad_alloc &) {
        STL_LOG(function, "-ERROR###");
    }
    callProgressSink(-1, 0);
    return result;
}

// All parts are open at once, since facets come in file order and the next one may belong to any
// part. On the first failure it returns with the earlier parts still in the list, for the caller
// to drop.
bool StlFileHandling::openSplitPartFiles(SplitParts &parts, bool binary)
{
    static const char *const function = "StlFileHandling::openSplitPartFiles";
    const SplittingFileStl &split = splitting();
    parts.clear();
    if (split.outputFolder.isEmpty())
        return false;
    const std::size_t bufferSize = SplitPartFile::bufferSizeFor(split.partCount);
    for (int i = 0; i < split.partCount; ++i) {
        parts.push_back(std::make_unique<SplitPartFile>(bufferSize));
        SplitPartFile &part = *parts.back();
        if (!part.open(split.partPath(_filePath, i, "stl"))) {
            STL_LOG(function, "ERROR:open failed %s", part.path().toUtf8().constData());
            return false;
        }
        if (binary) {
            // The count is written again when the part is closed.
            const unsigned char header[CountedHeaderSize] = {};
            part.append(header, sizeof header);
        } else {
            // The reader demands the first word; the name after it is passed over, as nextFacet
            // acts just on "normal" and "endsolid".
            part.append("solid Velmora\n");
        }
    }
    return true;
}

// Carries on after a part that failed, so the other parts still get their count or their
// "endsolid".
bool StlFileHandling::closeSplitPartFiles(SplitParts &parts, bool binary)
{
    static const char *const function = "StlFileHandling::closeSplitPartFiles";
    bool stored = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SplitPartFile &part = *parts[i];
        if (binary) {
            const std::uint32_t count = splitting().partSizes[i];
            // Low byte first, whatever the host: 300 becomes 44, 1, 0, 0.
            const unsigned char bytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                            static_cast<unsigned char>(count >> 16),
                                            static_cast<unsigned char>(count >> 24)};
            // Overwrites the zero count that follows the header, so it must come before the close.
            part.rewriteAt(HeaderSize, bytes, sizeof bytes);
        } else {
            part.append("endsolid\n");
        }
        // Nothing checks the single appends, so a short write has to show in the result of this
        // close.
        if (!part.close()) {
            STL_LOG(function, "ERROR: writing %s fell short", part.path().toUtf8().constData());
            stored = false;
        }
    }
    return stored;
}

int StlFileHandling::splitBinaryFile()
{
    static const char *const function = "StlFileHandling::splitBinaryFile";
    SplittingFileStl &split = splitting();
    VStdFile file;
    std::uint32_t declared = 0;
    const std::int64_t size = file.open(_filePath, VStdFile::ReadBinary) ? file.size() : 0;
    if (size <= 0 || !readCountedHeader(file, declared)) {
        STL_LOG(function, "ERROR:!fin.is_open() || fin.eof()");
        return 0;
    }
    if (declared == 0) {
        STL_LOG(function, "ERROR:nTriangle<1");
        return 0;
    }
    // Opened after the source has passed its checks, so an unreadable source creates no part
    // files.
    SplitParts parts;
    if (!openSplitPartFiles(parts, true))
        return 2;

    // Never past the centroids the glance found, whatever the source holds now.
    const std::uint32_t glanced = split.elementCount;
    // Counted anew from zero as records are written; closeSplitPartFiles stores these numbers.
    split.partSizes.assign(split.partCount, 0);
    PercentProgress progress(glanced);
    std::vector<unsigned char> block(std::min<std::size_t>(BlockRecords, std::max<std::uint32_t>(glanced, 1)) * RecordSize);
    const unsigned char attribute[2] = {};
    std::uint32_t done = 0;
    bool ended = false;
    while (done < glanced && !ended) {
        const std::size_t wanted = std::min<std::size_t>(BlockRecords, glanced - done) * RecordSize;
        const std::size_t records = readAvailable(file, block.data(), wanted, ended) / RecordSize;
        progress.report(done);
        // done runs on across blocks, since it is the facet's index in the file and so in the
        // glance's list of centroids.
        for (std::size_t r = 0; r < records; ++r, ++done) {
            const std::uint16_t part = split.partOfTriangle(done);
            // The normal and the corners go over as raw bytes, 48 of 50, so no value is rounded;
            // zeros replace the source's attribute bytes.
            parts[part]->append(block.data() + r * RecordSize, RecordSize - sizeof attribute);
            parts[part]->append(attribute, sizeof attribute);
            ++split.partSizes[part];
        }
    }
    // Stays 2 unless three checks pass: as many records as the glance found, no more whole records
    // than that, and no larger declared count. A source declaring 1000 and holding 900, with 900
    // glanced, passes the first two and fails the third.
    int result = 2;
    if (done < glanced)
        STL_LOG(function, SourceEnded, done, glanced);
    else if (std::min<std::int64_t>(declared, recordsHeld(size)) > glanced)
        STL_LOG(function, SourceGrew, glanced);
    else if (done < declared)
        STL_LOG(function, SourceEnded, done, declared);
    else
        result = 1;
    return closeSplitPartFiles(parts, true) ? result : 2;
}

int StlFileHandling::splitAsciiFile()
{
    static const char *const function = "StlFileHandling::splitAsciiFile";
    SplittingFileStl &split = splitting();
    VStdFile file;
    const std::int64_t size = file.open(_filePath, VStdFile::ReadBinary) ? file.size() : 0;
    if (size <= 0) {
        STL_LOG(function, "ERROR:!fin.is_open() || fin.eof()");
        return 0;
    }
    StlTextReader reader(file, readBlockFor(size));
    if (!reader.readSolidKeyword()) {
        STL_LOG(function, "ERROR:command!=solid");
        return 0;
    }
    SplitParts parts;
    if (!openSplitPartFiles(parts, false))
        return 2;

    const std::uint32_t glanced = split.elementCount;
    split.partSizes.assign(split.partCount, 0);
    PercentProgress progress(size);
    StlFacetRecord facet{};
    StlTextReader::Result ending = StlTextReader::Result::EndOfData;
    std::uint32_t done = 0;
    while ((ending = reader.nextFacet(facet)) == StlTextReader::Result::Facet) {
        // Tested before the lookup, because there is no centroid at this index. The extra facet is
        // dropped and, with ending still at Facet, the result is 2.
        if (done == glanced) {
            STL_LOG(function, SourceGrew, glanced);
            break;
        }
        const std::uint16_t part = split.partOfTriangle(done++);
        appendFacetText(*parts[part], facet);
        ++split.partSizes[part];
        progress.report(reader.bytesConsumed());
    }
    if (done < glanced)
        STL_LOG(function, SourceEnded, done, glanced);
    // Both conditions are needed: a source broken off at the same facet as in the glance has a
    // matching count but no "endsolid".
    const int result = ending == StlTextReader::Result::EndSolid && done == glanced ? 1 : 2;
    return closeSplitPartFiles(parts, false) ? result : 2;
}
