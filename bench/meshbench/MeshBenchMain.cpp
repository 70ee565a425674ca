#include "MeshBenchRun.h"

#include <QCoreApplication>

#include <iostream>

// velmora-meshbench [--STAGE[=VALUE]]... [--save=PATH] [--save-part=PATH] FILE...: loads, welds and builds each
// mesh file, runs the stages on it, prints what it holds and how long each step took, and
// saves the result when asked.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runMeshBench(arguments, std::cout, std::cerr);
}
