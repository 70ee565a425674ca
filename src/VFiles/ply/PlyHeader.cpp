/*
 * Reads the text header at the start of a PLY file into a PlyHeader, then judges whether the
 * declared elements can be read from the bytes that follow it. Parsing and judging are separate
 * passes: parsePlyHeader records an unrecognised format or type as unknown and carries on, and
 * checkPlyLayout, called on its result, decides whether that matters. One HeaderWords object holds
 * the reading position and is passed by reference through the parse helpers, so each helper starts
 * where the last one stopped. Failures return false with a message in error, and the header may
 * then be partly filled.
 */
#include "PlyHeader.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

struct TypeEntry
{
    const char *name;
    const char *alias;
    PlyType type;
    int size;
};

// PlyUnknown has no row, so lookups for it fall through to typeSize's 0 and typeName's blank. A
// new type needs only a row here to be recognised by all three lookups.
constexpr TypeEntry Types[] = {
    {"char", "int8", PlyChar, 1},     {"uchar", "uint8", PlyUChar, 1},   {"short", "int16", PlyShort, 2},
    {"ushort", "uint16", PlyUShort, 2}, {"int", "int32", PlyInt, 4},     {"uint", "uint32", PlyUInt, 4},
    {"float", "float32", PlyFloat, 4}, {"double", "float64", PlyDouble, 8},
};

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal would otherwise read past the end of a
    // shorter b. The casts matter because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The header's words, one after another.
class HeaderWords
{
public:
    HeaderWords(const char *data, std::size_t size) : m_p(data), m_begin(data), m_end(data + size) {}

    // False at the end of the data or for a word over MaxWordLength characters (tooLong).
    bool next(std::string_view &word)
    {
        // Line feeds count as blanks, so a word is found whichever line it is on. The position is
        // left on the blank after the word, not past it, which skipLine relies on: after a bare
        // "comment" it finds that line's own feed and does not swallow the next line.
        while (m_p < m_end && isBlank(*m_p))
            ++m_p;
        const char *start = m_p;
        while (m_p < m_end && !isBlank(*m_p))
            ++m_p;
        word = std::string_view(start, std::size_t(m_p - start));
        // Set on each call, so that after a false return wordsEndError can tell an overlong word
        // from the end of the data.
        m_tooLong = word.size() > PlyHeader::MaxWordLength;
        return !word.empty() && !m_tooLong;
    }
    // Passes over the rest of the line and its line feed; false when the line feed is
    // missing or more than MaxWordLength characters away.
    bool skipLine()
    {
        // The extra 1 lets a line feed be found when exactly MaxWordLength characters precede it;
        // the minimum keeps the search inside the data.
        const char *limit = m_p + std::min<std::size_t>(std::size_t(m_end - m_p), PlyHeader::MaxWordLength + 1);
        const char *feed = std::find(m_p, limit, '\n');
        if (feed == limit)
            return false;
        m_p = feed + 1;
        return true;
    }
    // Gives the word just read back.
    void giveBack(std::string_view word) { m_p = word.data(); }
    std::size_t offset() const { return std::size_t(m_p - m_begin); }
    bool wordTooLong() const { return m_tooLong; }

private:
    // Words handed out are views into this buffer, so it must outlive them.
    const char *m_p;
    const char *m_begin;
    const char *m_end;
    bool m_tooLong = false;
};

bool takeName(std::string_view word, std::string &name, const char *what, std::string &error)
{
    // On failure name keeps its old value, and the message quotes just the first 16 characters.
    if (word.size() > PlyHeader::MaxNameLength) {
        error = std::string("ERROR: the ") + what + " name " + std::string(word.substr(0, 16))
                + "... is longer than 63 characters";
        return false;
    }
    name.assign(word);
    return true;
}

// The where text lands in mid-sentence: "in element face" gives "ERROR: the header ends in element
// face without end_header". An empty one adds no stray space.
std::string wordsEndError(const HeaderWords &words, const std::string &where)
{
    if (words.wordTooLong())
        return "ERROR: a header word " + (where.empty() ? std::string() : where + " ") + "is longer than 2047 characters";
    return "ERROR: the header ends " + (where.empty() ? std::string() : where + " ") + "without end_header";
}

// Expects the word "property" to have been consumed already. Unknown type names are stored as
// PlyUnknown, not refused, because checkTypes needs the format to decide.
bool parseProperty(HeaderWords &words, const std::string &elementName, PlyProperty &property, std::string &error)
{
    const std::string where = "in property of element " + elementName;
    std::string_view word;
    if (!words.next(word)) {
        error = wordsEndError(words, where);
        return false;
    }
    // For a list, type is the type of the item count and listItemType that of the items: "list
    // uchar int vertex_indices" gives PlyUChar and PlyInt.
    property.isList = equalsIgnoringCase(word, "list") ? 1 : 0;
    if (property.isList) {
        if (!words.next(word)) {
            error = wordsEndError(words, where);
            return false;
        }
        property.type = typeFromName(word);
        if (!words.next(word)) {
            error = wordsEndError(words, where);
            return false;
        }
        property.listItemType = typeFromName(word);
    } else {
        property.type = typeFromName(word);
    }
    if (!words.next(word)) {
        error = wordsEndError(words, where);
        return false;
    }
    return takeName(word, property.name, "property", error);
}

bool parseCount(std::string_view word, std::uint32_t &count)
{
    const char *end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, count);
    // Both tests are needed: "4294967296" fails as out of range, while "12x" converts to 12 but
    // stops before the end of the word. A leading minus or plus sign is refused too.
    return result.ec == std::errc() && result.ptr == end;
}

bool parseElement(HeaderWords &words, PlyElement &element, std::string &error)
{
    std::string_view word;
    if (!words.next(word)) {
        error = wordsEndError(words, "in an element line");
        return false;
    }
    if (!takeName(word, element.name, "element", error))
        return false;
    if (!words.next(word)) {
        error = wordsEndError(words, "in element " + element.name);
        return false;
    }
    if (!parseCount(word, element.count)) {
        error = "ERROR: element " + element.name + ": the count \"" + std::string(word.substr(0, 32))
                + "\" is not an unsigned 32-bit number";
        return false;
    }
    while (words.next(word)) {
        if (!equalsIgnoringCase(word, "property")) {
            // The first word other than "property" ends the element; it goes back so that
            // parsePlyHeader's loop can read it as a keyword.
            words.giveBack(word);
            return true;
        }
        PlyProperty property;
        if (!parseProperty(words, element.name, property, error))
            return false;
        element.properties.push_back(std::move(property));
    }
    error = wordsEndError(words, "in element " + element.name);
    return false;
}

int formatFromWord(std::string_view word)
{
    if (equalsIgnoringCase(word, "ascii"))
        return PlyHeader::Ascii;
    if (equalsIgnoringCase(word, "binary_little_endian"))
        return PlyHeader::BinaryLittleEndian;
    if (equalsIgnoringCase(word, "binary_big_endian"))
        return PlyHeader::BinaryBigEndian;
    return PlyHeader::Unknown;
}

bool isElementNamed(const PlyElement &element, const char *name)
{
    return equalsIgnoringCase(element.name, name);
}

// The least bytes an item can take: binary values by their size (a list by its count
// alone), text one character and one blank per value.
std::int64_t smallestItemSize(const PlyElement &element, bool binary)
{
    // Three floats take at least 12 bytes in binary and 6 in text. A list adds only its count
    // because it may be empty.
    std::int64_t bytes = 0;
    for (const PlyProperty &property : element.properties)
        bytes += binary ? typeSize(property.type) : 2;
    return bytes;
}

bool checkTypes(const PlyElement &element, bool binary, std::string &error)
{
    for (const PlyProperty &property : element.properties) {
        // Text values can be stepped over without knowing their type, but binary ones need a size.
        // A list needs both its types known in either format.
        const bool walkable = property.type != PlyUnknown || !binary;
        if (property.isList ? (property.type == PlyUnknown || property.listItemType == PlyUnknown) : !walkable) {
            error = "ERROR: element " + element.name + ", property " + property.name + ": unknown type";
            return false;
        }
    }
    return true;
}

bool checkVertexElement(const PlyElement &vertex, std::string &error)
{
    if (vertex.count == 0) {
        error = "ERROR: element vertex: 0 vertices";
        return false;
    }
    const PlyVertexRoles roles = findVertexRoles(vertex);
    static const char *const axes[3] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        const int i = roles.position[axis];
        // Happens when x is named but y or z is not, or when unnamed coordinates have fewer than
        // three properties to fall back on.
        if (i < 0) {
            error = std::string("ERROR: element vertex: no property for ") + axes[axis];
            return false;
        }
        const PlyProperty &property = vertex.properties[std::size_t(i)];
        if (property.isList || property.type == PlyUnknown) {
            error = "ERROR: element vertex, property " + property.name + ": a coordinate must be a known scalar type";
            return false;
        }
    }
    return true;
}

} // namespace

PlyType typeFromName(std::string_view word)
{
    for (const TypeEntry &entry : Types)
        if (equalsIgnoringCase(word, entry.name) || equalsIgnoringCase(word, entry.alias))
            return entry.type;
    return PlyUnknown;
}

int typeSize(std::int32_t type)
{
    for (const TypeEntry &entry : Types)
        if (entry.type == type)
            return entry.size;
    return 0;
}

// Gives the first spelling whichever one the file used, so "int8" comes back as "char".
const char *typeName(std::int32_t type)
{
    for (const TypeEntry &entry : Types)
        if (entry.type == type)
            return entry.name;
    return " ";
}

bool parsePlyHeader(const char *data, std::size_t size, PlyHeader &header, std::string &error)
{
    // Clears whatever an earlier parse left, since elements are appended below.
    header = PlyHeader();
    HeaderWords words(data, size);
    std::string_view word;
    // Words that match no keyword are passed over, among them the leading "ply" and the version
    // after the format.
    while (words.next(word)) {
        if (equalsIgnoringCase(word, "format")) {
            if (!words.next(word))
                break;
            header.format = formatFromWord(word);
        } else if (equalsIgnoringCase(word, "comment") || equalsIgnoringCase(word, "obj_info")) {
            // Free text, which may hold any keyword.
            if (!words.skipLine())
                break;
        } else if (equalsIgnoringCase(word, "element")) {
            PlyElement element;
            if (!parseElement(words, element, error))
                return false;
            header.elements.push_back(std::move(element));
        } else if (equalsIgnoringCase(word, "end_header")) {
            // The body starts right after this line feed, and its first bytes may look like
            // blanks, so next() must not be used here. A carriage return before the feed is
            // skipped with the line. For "ply\nend_header\n" headerEnd becomes 15.
            if (!words.skipLine())
                break;
            header.headerEnd = static_cast<std::int64_t>(words.offset());
            return true;
        }
    }
    error = wordsEndError(words, "");
    return false;
}

PlyVertexRoles findVertexRoles(const PlyElement &vertex)
{
    PlyVertexRoles roles;
    static const char *const axes[3] = {"x", "y", "z"};
    static const char *const colours[3] = {"red", "green", "blue"};
    for (int i = 0; i < int(vertex.properties.size()); ++i) {
        const std::string &name = vertex.properties[std::size_t(i)].name;
        for (int k = 0; k < 3; ++k) {
            // The test for a negative index makes the first of several equal names win. Unlike
            // keywords and element names, property names must match in case.
            if (roles.position[k] < 0 && name == axes[k])
                roles.position[k] = i;
            if (roles.colour[k] < 0 && name == colours[k])
                roles.colour[k] = i;
        }
    }
    // A missing x alone triggers this, and any y or z found by name is then overwritten. With two
    // properties the result is 0, 1, -1, which checkVertexElement reports as a missing z.
    if (roles.position[0] < 0) {
        // Files that do not name their coordinates hold them first.
        for (int k = 0; k < 3; ++k)
            roles.position[k] = k < int(vertex.properties.size()) ? k : -1;
    }
    return roles;
}

int findIndexList(const PlyElement &element)
{
    int first = -1;
    for (int i = 0; i < int(element.properties.size()); ++i) {
        const PlyProperty &property = element.properties[std::size_t(i)];
        if (!property.isList)
            continue;
        // A known name wins over an earlier list: with lists "flags" and "vertex_index" the result
        // is 1, not 0.
        if (property.name == "vertex_indices" || property.name == "vertex_index")
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

bool checkPlyLayout(const PlyHeader &header, std::int64_t bodySize, std::string &error)
{
    if (header.format == PlyHeader::Unknown) {
        error = "ERROR: the header names no known format";
        return false;
    }
    const bool binary = header.isBinary();
    const PlyElement *vertex = nullptr;
    std::int64_t leastBytes = 0;
    for (const PlyElement &element : header.elements) {
        if (isElementNamed(element, "vertex")) {
            if (vertex) {
                error = "ERROR: element vertex is declared twice";
                return false;
            }
            if (!checkVertexElement(element, error))
                return false;
            vertex = &element;
        } else if (isElementNamed(element, "face") || isElementNamed(element, "tristrips")) {
            if (!vertex) {
                error = "ERROR: element " + element.name + " comes before element vertex";
                return false;
            }
            // An element with no items needs no list, as nothing will be read from it.
            if (findIndexList(element) < 0 && element.count > 0) {
                error = "ERROR: element " + element.name + " has no list of vertex indices";
                return false;
            }
        }
        // Comes before the size sum because an unknown type counts as 0 bytes in binary. Elements
        // of other names are checked as well, since their items also take up room in the body.
        if (!checkTypes(element, binary, error))
            return false;
        // The product is 64-bit: 4,000,000,000 items of 12 bytes would not fit in 32 bits.
        leastBytes += smallestItemSize(element, binary) * element.count;
        // Text needs no blank after its last value.
        if (leastBytes - (binary ? 0 : 1) > bodySize) {
            error = "ERROR: element " + element.name + ": " + std::to_string(element.count)
                    + " items cannot fit in the " + std::to_string(bodySize) + " bytes after the header";
            return false;
        }
    }
    if (!vertex) {
        error = "ERROR: the header declares no element vertex";
        return false;
    }
    return true;
}
