#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The scalar types of PLY; 0 is a word that names none of them.
enum PlyType : std::int32_t {
    PlyUnknown = 0,
    PlyChar = 1,
    PlyUChar = 2,
    PlyShort = 3,
    PlyUShort = 4,
    PlyInt = 5,
    PlyUInt = 6,
    PlyFloat = 7,
    PlyDouble = 8,
};

// The type code of a name, whatever its case ("int8" reads like "char", "float64" like
// "double"); PlyUnknown for any other word.
PlyType typeFromName(std::string_view word);
// Bytes of one value; 0 for PlyUnknown.
int typeSize(std::int32_t type);
// The name written for the type; a single blank for PlyUnknown.
const char *typeName(std::int32_t type);

struct PlyProperty
{
    std::int32_t isList = 0;
    std::string name;                  // at most MaxNameLength characters
    std::int32_t type = PlyUnknown;    // a scalar's type, a list's count type
    std::int32_t listItemType = PlyUnknown;
};

struct PlyElement
{
    std::string name; // at most MaxNameLength characters
    std::uint32_t count = 0;
    std::vector<PlyProperty> properties;
};

struct PlyHeader
{
    enum Format : std::int32_t { Unknown = -1, Ascii = 0, BinaryLittleEndian = 1, BinaryBigEndian = 2 };

    std::int32_t format = Unknown;
    std::vector<PlyElement> elements;
    std::int64_t headerEnd = 0; // offset of the first body byte

    static constexpr std::size_t MaxNameLength = 63;
    static constexpr std::size_t MaxWordLength = 2047;

    bool isBinary() const { return format == BinaryLittleEndian || format == BinaryBigEndian; }
};

// Reads the header at the start of the bytes: whitespace-separated words, keywords in any
// case, "comment" and "obj_info" lines passed over whole, up to the line that holds
// "end_header". False, with the reason in error, when that line is missing, a word or name
// is too long, or an element's count is not an unsigned 32-bit decimal number.
bool parsePlyHeader(const char *data, std::size_t size, PlyHeader &header, std::string &error);

// The property numbers a reader takes from the vertex element: positions and colours,
// -1 where absent.
struct PlyVertexRoles
{
    int position[3] = {-1, -1, -1};
    int colour[3] = {-1, -1, -1};
};

// x, y and z by name wherever they stand; without a property named x, the first three
// properties. Colours are "red", "green" and "blue".
PlyVertexRoles findVertexRoles(const PlyElement &vertex);
// The list a face or tristrips element holds its vertex numbers in: "vertex_indices" or
// "vertex_index", else the first list; -1 when it has none.
int findIndexList(const PlyElement &element);

// Whether the body can be read as the header declares it, with bodySize bytes after the
// header: a format, one vertex element with vertices before any face or tristrips element,
// readable positions and index lists, types every binary value can be walked by, and
// counts that the body's bytes can hold at the smallest size of an item.
bool checkPlyLayout(const PlyHeader &header, std::int64_t bodySize, std::string &error);
