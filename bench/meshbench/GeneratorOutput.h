#pragma once

#include "FixtureFiles.h"
#include "StlFixtureWriter.h"

#include <QString>

#include <iostream>
#include <vector>

// What the input generators of the stages share: their output paths end in ".stl", and each
// file is written as binary STL or the failure told on stderr.
namespace GeneratorOutput {

inline bool isStl(const QString &path) { return path.endsWith(QLatin1String(".stl"), Qt::CaseInsensitive); }

inline bool writeStl(const char *program, const QString &path, const std::vector<StlFacetRecord> &facets)
{
    if (writeFile(path, binaryStl(facets)))
        return true;
    std::cerr << program << ": cannot write " << path.toLocal8Bit().constData() << '\n';
    return false;
}

} // namespace GeneratorOutput
