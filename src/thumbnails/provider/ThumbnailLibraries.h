#pragma once

#include "SlcFile.h"
#include "StlFile.h"
#include "ThumbnailClasses.h"

// What tells the two thumbnail libraries apart: the reader the provider embeds, its error
// text, and the class the library serves. Everything else they share.

struct SlicePeekLibrary
{
    using Reader = SlcFile;
    static constexpr const char *ErrorText = "Invalid SLC file.";
    static constexpr const ServerIdentity &Identity = SlicePeekIdentity;
};

struct MeshPeekLibrary
{
    using Reader = StlFile;
    static constexpr const char *ErrorText = "Invalid STL file.";
    static constexpr const ServerIdentity &Identity = MeshPeekIdentity;
};
