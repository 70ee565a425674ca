#pragma once

#include "StlTextReader.h"

#include <QString>

#include <vector>

// The bundled sample model: a small bracket, a base plate with an upright wall and an arm that
// reaches out over the plate and ends in a downward hook, so that it has overhangs to support.
// 40 x 20 x 40 mm, closed, 416 triangles.
std::vector<StlFacetRecord> bracketFacets();

// Writes the bracket as binary STL through the project's own writer; false on failure.
bool writeBracketModel(const QString &path);
