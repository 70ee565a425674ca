#pragma once

#include "ComTypes.h"

// The classes of the two thumbnail libraries, as they register them and as a caller asks
// for them: slicepeek draws SLC slice-contour files, meshpeek STL triangle files. Each
// library answers only its own.
struct ServerIdentity
{
    CLSID classId;
    const WCHAR *classIdText;
    const WCHAR *description;
    // The extension's key, as registered: ".SLC", ".STL".
    const WCHAR *extension;
};

constexpr ServerIdentity SlicePeekIdentity = {
    {0x795BA494, 0x472B, 0x4E90, {0xB0, 0xE1, 0xDD, 0x17, 0x85, 0x11, 0xCD, 0xC6}},
    u"{795BA494-472B-4E90-B0E1-DD178511CDC6}",
    u"SLiCe format (SLC) File Thumbnail Provider Thumbnail Provider x64",
    u".SLC"};

constexpr ServerIdentity MeshPeekIdentity = {
    {0x4FEF4163, 0x857D, 0x4CFC, {0xB2, 0x93, 0xE0, 0x63, 0xAC, 0x58, 0x7F, 0x9D}},
    u"{4FEF4163-857D-4CFC-B293-E063AC587F9D}",
    u"STereoLithography (STL) File Thumbnail Provider Thumbnail Provider x64",
    u".STL"};
