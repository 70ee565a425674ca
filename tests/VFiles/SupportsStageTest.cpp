#include "MeshBenchRun.h"

#include <QString>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

const QString BracketPath = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/bracket.stl");

struct DriverRun
{
    int code = 0;
    std::string out;
    std::string err;
};

DriverRun runDriver(const QStringList &arguments)
{
    std::ostringstream out, err;
    DriverRun run;
    run.code = runMeshBench(arguments, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

} // namespace

// A TYPE the stage does not know, or a save path it cannot write, stops the driver before
// it reads a file.
TEST(SupportsStage, RefusesUnknownTypesAndPaths)
{
    for (const char *flag : {"--supports=", "--supports=Column", "--supports=pillar", "--supports=1",
                             "--save-supports", "--save-supports=out.ply", "--save-supports=/no/such/dir/out.stl"}) {
        SCOPED_TRACE(flag);
        const DriverRun run = runDriver({BracketPath, QString::fromLatin1(flag)});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}
