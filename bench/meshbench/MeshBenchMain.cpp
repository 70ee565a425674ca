#include "MeshBenchRun.h"

#include <QCoreApplication>

#include <iostream>

// velmora-meshbench FILE...: loads, welds and builds each mesh file and prints what it holds
// and how long that took.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runMeshBench(arguments, std::cout, std::cerr);
}
