#pragma once

#include "SupportGusset.h"
#include "SupportLine.h"
#include "SupportPoint.h"

// The kind ids that SupportGen::Support::kind answers, and the checked conversions a
// surface uses where it needs a kind's own operations. A support is converted only after
// its kind says what it is: a support of another kind gives null.
namespace SupportKinds {

constexpr int Column = 1;
constexpr int Wall = 2;
constexpr int Scaffold = 3;
constexpr int Shoring = 4;

inline SupportGen::SupportPoint *asColumn(SupportGen::Support *s)
{
    return s && s->kind() == Column ? static_cast<SupportGen::SupportPoint *>(s) : nullptr;
}

inline const SupportGen::SupportPoint *asColumn(const SupportGen::Support *s)
{
    return s && s->kind() == Column ? static_cast<const SupportGen::SupportPoint *>(s) : nullptr;
}

inline SupportGen::SupportLine *asWall(SupportGen::Support *s)
{
    return s && s->kind() == Wall ? static_cast<SupportGen::SupportLine *>(s) : nullptr;
}

inline SupportGen::SupportGusset *asShoring(SupportGen::Support *s)
{
    return s && s->kind() == Shoring ? static_cast<SupportGen::SupportGusset *>(s) : nullptr;
}

} // namespace SupportKinds
