#pragma once

#include "StlTextReader.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// STL files as the tests and benchmarks write them for themselves, from facet records
// (normal, then three corners).

// A binary STL: the header text (cut to 80 bytes, padded with zeros), the facet count
// (the number of facets unless `declared` is given), the records with a zero attribute
// word. Little-endian, as the machines the tests run on.
QByteArray binaryStl(const std::vector<StlFacetRecord> &facets, const char *header = "", std::int64_t declared = -1);

// A text STL in the usual layout, numbers as %g writes them.
QByteArray textStl(const std::vector<StlFacetRecord> &facets, const char *name = "fixture");
