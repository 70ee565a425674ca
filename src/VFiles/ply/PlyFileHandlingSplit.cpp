// The glance at a PLY file too large to load and its split into part files.
//
// The glance keeps the vertices (as the loader reads them: x, y and z by name) in one array,
// and where the face data starts. The split reads the faces once: each triangle goes to the
// part its centroid falls in, and the part numbers a vertex the first time one of its faces
// uses it (so a vertex shared by two parts belongs to both). Once the source is read, each
// part's vertices, in the order of their numbers, and its faces follow its header, formatted
// on the cores; the header, written first with padded zero counts, then gets the real
// counts in place.
#include "PlyFileHandling.h"

#include "FileLog.h"
#include "HugePages.h"
#include "MemoryCheckHook.h"
#include "ParallelLoop.h"
#include "PlyReading.h"
#include "Progress.h"
#include "SplitVertexNumbers.h"
#include "SplittingFilePly.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <string_view>

#define PLY_LOG(function, ...) writeFileLog(__TIMESTAMP__, __FILE__, __LINE__, function, __VA_ARGS__)

namespace {

// How much of the source a split reads between giving its pages back.
constexpr std::size_t ReleaseStep = std::size_t(16) << 20;

// Light items a line of a part costs to format (see ParallelLoop.h).
constexpr std::size_t TextPointWeight = 150;
constexpr std::size_t TextFaceWeight = 40;
constexpr std::size_t BinaryRecordWeight = 4;
constexpr std::size_t BoxPointWeight = 6;
// Light items a word of text costs to read as a number.
constexpr std::size_t TextWordWeight = 30;
// Pieces of a text body per thread: more keep less of the body in memory at once.
constexpr int PiecesPerThread = 16;

void appendPoint(std::string &out, const Point3d &p, bool binary)
{
    const float xyz[3] = {float(p.x), float(p.y), float(p.z)};
    if (binary) {
        // The host's byte order, as the part's header declares.
        out.append(reinterpret_cast<const char *>(xyz), sizeof xyz);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            out += ' ';
        appendDefaultNotation(out, xyz[k]);
    }
    out += '\n';
}

void appendFace(std::string &out, const std::uint32_t *corners, bool binary)
{
    if (binary) {
        unsigned char record[13] = {3};
        for (int c = 0; c < 3; ++c) {
            const auto number = static_cast<std::int32_t>(corners[c]);
            std::memcpy(record + 1 + 4 * c, &number, sizeof number);
        }
        out.append(reinterpret_cast<const char *>(record), sizeof record);
        return;
    }
    char text[48] = {'3'};
    char *p = text + 1;
    for (int c = 0; c < 3; ++c) {
        *p++ = ' ';
        p = std::to_chars(p, text + sizeof text, corners[c]).ptr;
    }
    *p++ = '\n';
    out.append(text, std::size_t(p - text));
}

// A text body cut into pieces of whole words, read on the cores a round of pieces at a time
// (see readInRounds): piece k runs from start[k] to start[k + 1], and firstWord[k] words of
// the body lie before it, both known once the rounds up to piece k have come. The body is
// not touched ahead of the rounds: a page of a mapped file, once read, stays in memory.
struct TextPieces
{
    const unsigned char *begin;
    const unsigned char *end;
    Parallel::Blocks cuts;
    std::vector<const unsigned char *> start; // known so far
    std::vector<std::uint64_t> firstWord;

    TextPieces(const unsigned char *from, const unsigned char *to)
        : begin(from), end(to), cuts(Parallel::blocksFor(std::size_t(to - from), 1, PiecesPerThread)),
          start(1, from), firstWord(cuts.count() + 1, 0)
    {
    }

    std::size_t count() const { return cuts.count(); }

    // The starts up to that of piece k (the end of piece k - 1).
    void cutUpTo(std::size_t k)
    {
        while (start.size() <= k) {
            const std::size_t b = start.size();
            if (b == count()) {
                start.push_back(end);
                continue;
            }
            // On past the word the cut falls in, or the next one: to a blank or the end.
            const unsigned char *from = std::max(start.back(), begin + cuts.begin(b));
            PlyBody rest(from, end, false);
            std::string_view word;
            rest.nextWord(word);
            start.push_back(from + rest.offset());
        }
    }

    std::uint64_t wordsIn(std::size_t k) const
    {
        PlyBody text(start[k], start[k + 1], false);
        std::string_view word;
        std::uint64_t words = 0;
        while (text.nextWord(word))
            ++words;
        return words;
    }
};

// One block each for n pieces.
Parallel::Blocks eachOf(std::size_t n)
{
    Parallel::Blocks each;
    each.starts.resize(n + 1);
    std::iota(each.starts.begin(), each.starts.end(), std::size_t(0));
    return each;
}

// Walks the pieces a round of one piece per thread at a time, so that only a round's text
// need be in memory, until the first `words` words are passed: counts the round's words on
// the cores, runs read(slot, k) on the cores for each piece k of the round (slot: its place
// in the round), then take(first, end) on the calling thread for the round's pieces
// [first, end). False when take answers false or the body holds fewer words.
template <typename Read, typename Take>
bool readInRounds(TextPieces &pieces, std::uint64_t words, Read read, Take take)
{
    const std::size_t perRound = std::size_t(Parallel::threadCount());
    std::size_t counted = 0; // firstWord is known up to this piece
    while (counted < pieces.count() && pieces.firstWord[counted] < words) {
        const std::size_t first = counted;
        const std::size_t end = std::min(first + perRound, pieces.count());
        pieces.cutUpTo(end);
        const Parallel::Blocks round = eachOf(end - first);
        const std::vector<std::uint64_t> counts = Parallel::eachBlockGives<std::uint64_t>(
            round, [&](std::size_t slot, std::size_t) { return pieces.wordsIn(first + slot); });
        for (std::size_t slot = 0; slot < counts.size(); ++slot)
            pieces.firstWord[first + slot + 1] = pieces.firstWord[first + slot] + counts[slot];
        counted = end;
        Parallel::forEachBlock(round, [&](std::size_t slot, std::size_t, std::size_t) { read(slot, first + slot); });
        if (!take(first, end))
            return false;
    }
    return pieces.firstWord[counted] >= words;
}

double &coordinate(Point3d &point, int axis)
{
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

// The box of the points; points that are not finite do not count.
FacetBox boxOf(const std::vector<Point3d> &points)
{
    const std::vector<FacetBox> boxes = Parallel::eachBlockGives<FacetBox>(
        Parallel::blocksFor(points.size(), BoxPointWeight), [&](std::size_t begin, std::size_t end) {
            FacetBox box;
            for (std::size_t i = begin; i < end; ++i)
                box.include(points[i]);
            return box;
        });
    FacetBox box;
    for (const FacetBox &part : boxes)
        box.include(part);
    return box;
}

// A text face element of triangles whose faces hold scalars and one index list: perFace
// words a face (a word per property, three more for the list's corners).
struct TextFaceLayout
{
    std::uint64_t perFace;
    std::uint64_t listProperty;
    std::uint64_t words; // of the whole element
};

// What one piece of text gives: the faces that begin in it, as corners and parts.
struct PieceFaces
{
    std::vector<std::uint32_t> corners; // three per face
    std::vector<std::uint16_t> parts;
};

// The faces that begin in piece k, read on into the next piece for the last one; false
// where a face is no triangle of glanced vertices (the read in order then says why).
bool readPieceFaces(const TextPieces &pieces, std::size_t k, const unsigned char *end, const TextFaceLayout &layout,
                    const SplittingFilePly &split, PieceFaces &out)
{
    out.corners.clear();
    out.parts.clear();
    const std::uint64_t stop = std::min(pieces.firstWord[k + 1], layout.words);
    PlyBody text(pieces.start[k], end, false);
    std::string_view word;
    std::uint64_t w = pieces.firstWord[k];
    for (; w % layout.perFace != 0 && w < stop; ++w)
        text.nextWord(word); // the rest of a face that began before
    const auto glanced = static_cast<std::int64_t>(split.points.size());
    for (; w < stop; w += layout.perFace) {
        std::uint32_t corners[3];
        for (std::uint64_t p = 0; p + 3 < layout.perFace; ++p) {
            if (p != layout.listProperty) {
                if (!text.nextWord(word))
                    return false;
                continue;
            }
            std::int64_t value = 0;
            if (!text.readWordInteger(value) || value != 3)
                return false;
            for (std::uint32_t &corner : corners) {
                if (!text.readWordInteger(value) || value < 0 || value >= glanced)
                    return false;
                corner = std::uint32_t(value);
            }
        }
        out.corners.insert(out.corners.end(), corners, corners + 3);
        out.parts.push_back(split.partOfFace(corners[0], corners[1], corners[2]));
    }
    return true;
}

} // namespace

SplittingFilePly &PlyFileHandling::splitting() const
{
    return static_cast<SplittingFilePly &>(*_splittingFile);
}

int PlyFileHandling::glanceLoading()
{
    static const char *const function = "PlyFileHandling::glanceLoading";
    SplittingFilePly &split = splitting();
    split.points.clear();
    split.elementCount = 0;
    {
        MappedFile file;
        if (!file.open(_filePath, function) || !parseHeader(file.data(), file.size(), function))
            return 0;
    }
    callProgressSink(-2, SplittingFile::PreloadingTask, SplittingFile::progressName(_filePath));
    const int result = _header.isBinary() ? glanceLoadingBinary() : glanceLoadingAscii();
    callProgressSink(-1, 0);
    return result;
}

int PlyFileHandling::glanceLoadingAscii()
{
    return glanceBody(false, "PlyFileHandling::glanceLoadingAscii");
}

int PlyFileHandling::glanceLoadingBinary()
{
    return glanceBody(true, "PlyFileHandling::glanceLoadingBinary");
}

int PlyFileHandling::glanceBody(bool binary, const char *function)
{
    if (_header.isBinary() != binary || _header.format == PlyHeader::Unknown) {
        PLY_LOG(function, "ERROR: the header read does not declare a %s body", binary ? "binary" : "text");
        return 0;
    }
    MappedFile file;
    if (!file.open(_filePath, function))
        return 0;
    if (file.size() < _header.headerEnd) {
        PLY_LOG(function, "ERROR: the file is shorter than its header");
        return 0;
    }
    SplittingFilePly &split = splitting();
    PlyBody body(file.data() + _header.headerEnd, file.data() + file.size(), _swapBytes);
    bool vertexRead = false;
    for (const PlyElement &element : _header.elements) {
        if (isNamed(element, "face")) {
            split.elementCount = element.count; // its data is read by the split
            return 1;
        }
        if (vertexRead)
            continue; // the split passes over what lies between the vertices and the faces
        if (!isNamed(element, "vertex")) {
            if (!skipElement(body, element, binary))
                return 0;
            continue;
        }
        try {
            if (!glanceVertices(body, file.data() + _header.headerEnd + body.offset(), element, binary, function))
                return 0;
        } catch (const std::bad_alloc &) {
            PLY_LOG(function, "-ERROR###");
            return 4;
        }
        split.faceDataOffset = _header.headerEnd + std::int64_t(body.offset());
        vertexRead = true;
    }
    PLY_LOG(function, "ERROR: the file holds no element face to split");
    return 0;
}

bool PlyFileHandling::glanceVertices(PlyBody &body, const unsigned char *at, const PlyElement &element, bool binary,
                                     const char *function)
{
    SplittingFilePly &split = splitting();
    if (memoryCheckRefuses(std::uint64_t(element.count) * sizeof(Point3d)))
        throw std::bad_alloc();
    Platform::reserveOnHugePages(split.points, element.count);
    Platform::prefaultPages(split.points.data(), split.points.capacity() * sizeof(Point3d));
    const std::uint64_t words = std::uint64_t(element.count) * element.properties.size();
    const bool onCores = !binary && !hasLists(element) && Parallel::runsOnCores(words, TextWordWeight);
    if (!onCores || !glanceTextVerticesOnCores(body, at, element)) {
        split.points.clear();
        if (!glanceVerticesInOrder(body, element, binary, function))
            return false;
    }
    const FacetBox box = boxOf(split.points);
    split.boxMin = box.isEmpty() ? Point3d() : box.min;
    split.boxMax = box.isEmpty() ? Point3d() : box.max;
    split.axis = static_cast<std::uint16_t>((split.boxMax - split.boxMin).dominantAxis());
    return true;
}

bool PlyFileHandling::glanceVerticesInOrder(PlyBody &body, const PlyElement &element, bool binary,
                                            const char *function)
{
    SplittingFilePly &split = splitting();
    const std::vector<int> roles = vertexRolesByProperty(element);
    const ValueReader values{body, binary};
    PercentProgress progress(element.count);
    for (std::uint32_t item = 0; item < element.count; ++item) {
        double position[3] = {0, 0, 0};
        for (std::size_t p = 0; p < roles.size(); ++p) {
            const PlyProperty &property = element.properties[p];
            const bool read = roles[p] >= 0 && roles[p] < 3 ? values.number(property.type, position[roles[p]])
                                                            : values.skipProperty(property);
            if (!read) {
                PLY_LOG(function, "ERROR: element vertex, item %u: the data ends or holds a word that is no number",
                        item);
                return false;
            }
        }
        // Single precision, as the loader keeps coordinates.
        split.points.push_back({float(position[0]), float(position[1]), float(position[2])});
        progress.report(item);
    }
    return true;
}

bool PlyFileHandling::glanceTextVerticesOnCores(PlyBody &body, const unsigned char *at, const PlyElement &element)
{
    SplittingFilePly &split = splitting();
    const std::vector<int> roles = vertexRolesByProperty(element);
    const std::uint64_t words = std::uint64_t(element.count) * roles.size();
    if (words == 0)
        return false;
    split.points.resize(element.count);
    TextPieces pieces(at, at + body.bytesLeft());
    // Per piece of a round: where its last word of the element ends, null where a word is no
    // number.
    std::vector<const unsigned char *> ends(static_cast<std::size_t>(Parallel::threadCount()));
    const unsigned char *vertexEnd = at;
    const auto read = [&](std::size_t slot, std::size_t k) {
        ends[slot] = nullptr;
        const std::uint64_t last = std::min(words, pieces.firstWord[k + 1]);
        PlyBody text(pieces.start[k], pieces.start[k + 1], false);
        for (std::uint64_t w = pieces.firstWord[k]; w < last; ++w) {
            const int role = roles[std::size_t(w % roles.size())];
            double value = 0;
            std::string_view word;
            if (role >= 0 && role < 3 ? !text.readWordNumber(value) : !text.nextWord(word))
                return;
            if (role >= 0 && role < 3)
                coordinate(split.points[std::size_t(w / roles.size())], role) = float(value);
        }
        ends[slot] = pieces.start[k] + text.offset();
    };
    const auto take = [&](std::size_t first, std::size_t end) {
        for (std::size_t k = first; k < end && pieces.firstWord[k] < words; ++k) {
            if (!ends[k - first])
                return false; // read again in order, which says where and why
            vertexEnd = ends[k - first];
        }
        return true;
    };
    if (!readInRounds(pieces, words, read, take))
        return false;
    body.takeBytes(std::size_t(vertexEnd - at));
    reportProgress(100, 100);
    return true;
}

int PlyFileHandling::doSplittingFile()
{
    static const char *const function = "PlyFileHandling::doSplittingFile";
    SplittingFilePly &split = splitting();
    const QString problem = split.settingsProblem();
    if (!problem.isEmpty()) {
        PLY_LOG(function, "%s", problem.toUtf8().constData());
        return 0;
    }
    if (!split.computePartition()) {
        PLY_LOG(function, "ERROR: nothing to split: no vertex was glanced, or the box has no extent");
        return 0;
    }
    callProgressSink(-2, SplittingFile::SplittingTask, SplittingFile::progressName(_filePath));
    int result = 0;
    try {
        if (_header.format == PlyHeader::Ascii)
            result = splitAsciiFile();
        else if (_header.isBinary())
            result = splitBinaryFile();
    } catch (const std::exception &) {
        PLY_LOG(function, "-ERROR###");
        result = 0;
    }
    callProgressSink(-1, 0);
    return result;
}

int PlyFileHandling::splitAsciiFile()
{
    return splitBody(false, "PlyFileHandling::splitAsciiFile");
}

int PlyFileHandling::splitBinaryFile()
{
    return splitBody(true, "PlyFileHandling::splitBinaryFile");
}

bool PlyFileHandling::openSplitPartFiles(SplitParts &parts, bool binary)
{
    static const char *const function = "PlyFileHandling::openSplitPartFiles";
    const SplittingFilePly &split = splitting();
    parts.clear();
    if (split.outputFolder.isEmpty())
        return false;
    PlyHeader header;
    prepareHeader(binary, 0, 0, header);
    std::string text;
    writeHeader(header, text);
    const std::size_t bufferSize = SplitPartFile::bufferSizeFor(split.partCount);
    for (int i = 0; i < split.partCount; ++i) {
        parts.push_back(std::make_unique<SplitPartFile>(bufferSize));
        SplitPartFile &part = *parts.back();
        if (!part.open(split.partPath(_filePath, i, "ply"))) {
            PLY_LOG(function, "ERROR:open failed %s", part.path().toUtf8().constData());
            return false;
        }
        part.append(text);
    }
    return true;
}

int PlyFileHandling::splitBody(bool binary, const char *function)
{
    SplittingFilePly &split = splitting();
    MappedFile file;
    if (!file.open(_filePath, function))
        return 0;
    if (split.faceDataOffset < _header.headerEnd || split.faceDataOffset > file.size()) {
        PLY_LOG(function, "ERROR: the source is shorter than at the glance");
        return 0;
    }
    PlyBody body(file.data() + split.faceDataOffset, file.data() + file.size(), _swapBytes);
    // The face element is the first after the vertices; what lies between is passed over.
    const PlyElement *face = nullptr;
    bool afterVertex = false;
    for (const PlyElement &element : _header.elements) {
        if (!afterVertex) {
            afterVertex = isNamed(element, "vertex");
        } else if (isNamed(element, "face")) {
            face = &element;
            break;
        } else if (!skipElement(body, element, binary)) {
            return 0;
        }
    }
    if (!face) {
        PLY_LOG(function, "ERROR: the file holds no element face to split");
        return 0;
    }
    SplitParts parts;
    if (!openSplitPartFiles(parts, binary))
        return 2;
    try {
        SplitVertexNumbers numbers(split.points.size(), split.partCount);
        if (!splitFaces(file, body, *face, binary, numbers, function))
            return 0;
        return closeSplitPartFiles(parts, binary, numbers, function) ? 1 : 2;
    } catch (const std::bad_alloc &) {
        PLY_LOG(function, "-ERROR###");
        split.partFaces.clear();
        return 3;
    }
}

void PlyFileHandling::prepareSplitParts(const PlyElement &face, SplitVertexNumbers &numbers)
{
    SplittingFilePly &split = splitting();
    // Each part about its share of the vertices, with a face per two of them over again: most
    // parts then never grow their lists.
    for (std::size_t i = 0; i < split.partCount; ++i) {
        const double share = double(split.partSizes[i]) / double(std::max<std::size_t>(split.points.size(), 1));
        numbers.reserve(i, std::size_t(1.1 * split.partSizes[i]));
        split.partFaces[i].clear();
        SplitVertexNumbers::reserveBacked(split.partFaces[i], std::size_t(3.3 * share * face.count));
    }
}

bool PlyFileHandling::splitFaces(MappedFile &file, PlyBody &body, const PlyElement &face, bool binary,
                                 SplitVertexNumbers &numbers, const char *function)
{
    SplittingFilePly &split = splitting();
    prepareSplitParts(face, numbers);
    const int indexList = findIndexList(face);
    const auto lists = std::count_if(face.properties.begin(), face.properties.end(),
                                     [](const PlyProperty &property) { return property.isList != 0; });
    const bool onCores = !binary && indexList >= 0 && lists == 1 && Parallel::runsOnCores(face.count, TextFaceWeight);
    if (onCores) {
        const unsigned char *at = file.data() + split.faceDataOffset + body.offset();
        if (splitTextFacesOnCores(file, at, face, numbers))
            return true;
        // Read again in order from the start, which says where and why.
        numbers = SplitVertexNumbers(split.points.size(), split.partCount);
        prepareSplitParts(face, numbers);
    }
    const ValueReader values{body, binary};
    const auto glanced = static_cast<std::int64_t>(split.points.size());
    PercentProgress progress(face.count);
    std::size_t releasedAt = 0;
    for (std::uint32_t item = 0; item < face.count; ++item) {
        for (int p = 0; p < int(face.properties.size()); ++p) {
            const PlyProperty &property = face.properties[std::size_t(p)];
            if (p != indexList) {
                if (values.skipProperty(property))
                    continue;
                PLY_LOG(function, "ERROR: element face, item %u: the data ends in property %s", item,
                        property.name.c_str());
                return false;
            }
            std::int64_t count = 0;
            if (!values.integer(property.type, count) || count != 3) {
                PLY_LOG(function, "ERROR: element face, item %u: %s; the split takes triangles only", item,
                        count > 3 ? "a face of more than 3 corners" : "no corner count of 3");
                return false;
            }
            std::int64_t corners[3] = {0, 0, 0};
            for (std::int64_t &corner : corners) {
                if (!values.integer(property.listItemType, corner) || corner < 0 || corner >= glanced) {
                    PLY_LOG(function, "ERROR: element face, item %u: a corner that is no number or not below the %lld vertices",
                            item, static_cast<long long>(glanced));
                    return false;
                }
            }
            const std::uint16_t part = split.partOfFace(std::uint32_t(corners[0]), std::uint32_t(corners[1]),
                                                        std::uint32_t(corners[2]));
            for (const std::int64_t corner : corners) {
                bool isNew = false;
                split.partFaces[part].push_back(numbers.numberOf(part, std::uint32_t(corner), isNew));
            }
        }
        progress.report(item);
        if (body.offset() - releasedAt >= ReleaseStep) {
            releasedAt = body.offset();
            file.releaseBefore(file.data() + split.faceDataOffset + releasedAt);
        }
    }
    return true;
}

bool PlyFileHandling::splitTextFacesOnCores(MappedFile &file, const unsigned char *at, const PlyElement &face,
                                            SplitVertexNumbers &numbers)
{
    SplittingFilePly &split = splitting();
    const std::uint64_t perFace = face.properties.size() + 3;
    const TextFaceLayout layout{perFace, std::uint64_t(findIndexList(face)), perFace * face.count};
    const unsigned char *end = file.data() + file.size();
    TextPieces pieces(at, end);
    // A round's faces are read on the cores, then numbered in order.
    std::vector<PieceFaces> read(static_cast<std::size_t>(Parallel::threadCount()));
    std::vector<char> whole(read.size());
    PercentProgress progress(face.count);
    std::uint32_t faces = 0;
    const auto readPiece = [&](std::size_t slot, std::size_t k) {
        whole[slot] = readPieceFaces(pieces, k, end, layout, split, read[slot]);
    };
    const auto number = [&](std::size_t first, std::size_t last) {
        for (std::size_t slot = 0; slot < last - first; ++slot) {
            if (!whole[slot])
                return false;
            const PieceFaces &piece = read[slot];
            for (std::size_t f = 0; f < piece.parts.size(); ++f) {
                const std::uint16_t part = piece.parts[f];
                for (int c = 0; c < 3; ++c) {
                    bool isNew = false;
                    const std::uint32_t corner = piece.corners[3 * f + std::size_t(c)];
                    split.partFaces[part].push_back(numbers.numberOf(part, corner, isNew));
                }
            }
            faces += std::uint32_t(piece.parts.size());
        }
        progress.report(faces);
        file.releaseBefore(pieces.start[last]);
        return true;
    };
    return readInRounds(pieces, layout.words, readPiece, number);
}

bool PlyFileHandling::closeSplitPartFiles(SplitParts &parts, bool binary, const SplitVertexNumbers &numbers,
                                          const char *function)
{
    SplittingFilePly &split = splitting();
    split.partSizes.assign(parts.size(), 0);
    bool stored = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SplitPartFile &part = *parts[i];
        const std::vector<std::uint32_t> &vertices = numbers.verticesOf(i);
        const std::vector<std::uint32_t> &corners = split.partFaces[i];
        split.partSizes[i] = static_cast<std::uint32_t>(corners.size() / 3);
        part.appendFormatted(vertices.size(), binary ? BinaryRecordWeight : TextPointWeight,
                             [&](std::string &out, std::size_t k) {
                                 appendPoint(out, split.points[vertices[k]], binary);
                             });
        part.appendFormatted(split.partSizes[i], binary ? BinaryRecordWeight : TextFaceWeight,
                             [&](std::string &out, std::size_t k) { appendFace(out, &corners[3 * k], binary); });
        PlyHeader header;
        prepareHeader(binary, std::uint32_t(vertices.size()), split.partSizes[i], header);
        std::string text;
        writeHeader(header, text);
        part.rewriteAt(0, text.data(), text.size());
        if (!part.close()) {
            PLY_LOG(function, "ERROR: writing %s fell short", part.path().toUtf8().constData());
            stored = false;
        }
    }
    return stored;
}
