#pragma once

#include "SupportParameter.h"

#include <cstddef>

namespace SupportGen {

// How the set's surface-addressed setters (S) and getters (G) read a surface index:
// -1 names the default record; 0 to count - 1 a surface.
//   S1 negative: default; surface; beyond: nothing.
//   S2 -1: default; surface; beyond or below -1: nothing.
//   S3 as S2, but an index at or beyond count is an out-of-range error.
//   S4 negative: default; surface; beyond: out-of-range error.
//   S5 surface only; any other index: nothing.
//   S6 surface only; any other index: default.
//   S7 default always, and the surface too when the index names one.
//   G1 surface; any other index: default.
//   G2 surface; any other index: the fallback 0 (the default cannot be read this way).
//   G3 -1: default; surface; any other index: 0.
//   G4 negative: default; surface; beyond: out-of-range error.
//   G5 negative: default; beyond: 0; a surface's value, or the default where it is 0.
//   G6 surface; any other index: 0.1.
enum class IndexRule { S1, S2, S3, S4, S5, S6, S7, G1, G2, G3, G4, G5, G6 };

enum class IndexTarget {
    Default,
    Surface,
    Both,                   // the default record, then the surface
    Nothing,
    Fallback,               // the rule's fallback value (fallbackValue)
    SurfaceElseDefault,     // the surface's value, or the default where the surface has 0
};

// Where an operation of that rule goes for the index on a set of `count` surfaces.
// Throws std::out_of_range ("invalid vector<T> subscript") where the rule says so.
IndexTarget resolveIndex(IndexRule rule, int index, std::size_t count);
// The value a getter of the rule answers for IndexTarget::Fallback.
double fallbackValue(IndexRule rule);

// The rules of one surface-addressed parameter.
struct IndexRules
{
    Parameter parameter;
    IndexRule setter;
    IndexRule getter;
};
// Null for a parameter that only the default record has.
const IndexRules *indexRules(Parameter p);

} // namespace SupportGen
