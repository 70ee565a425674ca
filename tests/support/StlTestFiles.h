#pragma once

#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "StlFixtureWriter.h"
#include "TestLog.h"

// The names under which the file tests first wrote their STL fixtures, kept for tests
// that still use them; new tests include the headers above.
namespace StlTestFiles {

using ::binaryStl;
using ::readFile;
using ::textStl;
using ::writeFile;
using MeshShapes::cubeFacets;

inline void startLog()
{
    TestLog::restart();
}

inline QByteArray logText()
{
    return TestLog::text();
}

} // namespace StlTestFiles
