#pragma once

#include "MeshBenchRun.h"

#include <QString>
#include <QStringList>

#include <sstream>
#include <string>

// One run of the mesh benchmark driver in the test process, as the stage tests make it.
struct DriverRun
{
    int code = 0;
    std::string out;
    std::string err;
};

inline DriverRun runDriver(const QStringList &arguments)
{
    std::ostringstream out, err;
    DriverRun run;
    run.code = runMeshBench(arguments, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The bundled sample bracket.
inline const QString &bracketPath()
{
    static const QString path = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/bracket.stl");
    return path;
}
