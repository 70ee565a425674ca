/*
 * Runs the mesh bench through its functions and through its command-line driver, and compares the
 * printed lines and saved files with figures worked out by hand for simple solids. A test writes
 * its mesh into a temporary folder, calls the driver with stage flags, takes the varying timings
 * out of the line and compares what is left. The driver's exit code is part of the contract: 0 for
 * success, 1 when a file, a stage or a save fails, 2 when the command line itself is refused. Both
 * output streams belong to the fixture and are emptied before a run, so a test must read them
 * before it runs the driver again. Saved meshes are loaded back and compared as sorted triangles,
 * which makes triangle order and starting corner irrelevant.
 */
#include "FileHandling.h"
#include "FileHandlingFactory.h"
#include "MeshBenchRun.h"
#include "MeshBenchSave.h"
#include "ObjectEx.h"
#include "SampleModel.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include "CoarseHollowCells.h"
#include "CoarseWrapCells.h"
#include "FixtureFiles.h"
#include "MemoryCheckHook.h"
#include "MeshShapes.h"
#include "StlFixtureWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

using MeshShapes::cubeFacets;

namespace {

// The macro has to expand to a string literal, because it is joined to the rest of the path at
// compile time.
const QString SamplePath = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/bracket.stl");

// The driver's line with the timings and the memory figure, which vary, taken out; a stage's
// time stays as "<stage>_ms=*".
std::string withoutTimings(const std::string &line)
{
    // The lookahead ends the match at a blank or the line's end without taking the blank, so the
    // next field keeps its separator: " volume=0.000 load_ms=4 build_ms=5 peak_mib=6 first_ms=7"
    // becomes " volume=0.000 first_ms=7".
    static const QRegularExpression variable(QStringLiteral(" load_ms=\\d+ build_ms=\\d+ peak_mib=\\d+(?= |$)"));
    // Group 1 keeps the "_ms" so that the replacement can put it back: "copy_ms=3" becomes
    // "copy_ms=*".
    static const QRegularExpression stageTime(QStringLiteral("(_ms)=\\d+(?= |$)"));
    QString text = QString::fromStdString(line);
    const QRegularExpressionMatch match = variable.match(text);
    // The marker text cannot equal an expected line, so the comparison fails and shows the line
    // that lacked its timings.
    if (!match.hasMatch())
        return "<no timings in: " + line + ">";
    // This block has to go before the stage times are starred. The stage pattern also fits load_ms
    // and build_ms, and once they read "*" the block would no longer be found by its digits.
    text.remove(match.capturedStart(), match.capturedLength());
    return text.replace(stageTime, QStringLiteral("\\1=*")).toStdString();
}

// The driver's output, line by line, without timings.
std::vector<std::string> linesWithoutTimings(const std::string &output)
{
    // One entry per line, in the order printed. Empty output gives an empty vector, so a caller's
    // at(0) throws instead of reading past the end.
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(withoutTimings(line));
    // std::getline drops the line break and yields no extra entry for the one that ends the
    // output.
    return lines;
}

// Stages of the tests' own. --stretch=FACTOR scales the mesh about the origin and reports its
// size along x; --drop=N deletes the first N live triangles and reports how many are left;
// --fail throws.
double sizeAlongX(const StlObject &mesh)
{
    // The limits start inside out, so the first vertex sets both. A mesh without vertices would
    // report -2e300.
    double low = 1e300;
    double high = -1e300;
    for (const StlVertex *v : mesh.vertices()) {
        low = std::min(low, v->x);
        high = std::max(high, v->x);
    }
    return high - low;
}

// The name serves as flag, as time field and in messages: "stretch" gives --stretch and
// stretch_ms. The parser's result type must agree with the template argument, since the parsed
// double is what the lambda receives.
MeshBenchStage stretchStage()
{
    return meshBenchStage<double>(
        "stretch", "--stretch=FACTOR  stretches the mesh", parseNumberIn(0.001, 1000),
        [](StlObject &mesh, const double &factor) -> MeshBenchFields {
            // Scaling is done in place, so repeated stages multiply: a 10 mm cube under
            // --stretch=2 and then --stretch=3 reports 20.000 and then 60.000.
            for (StlVertex *v : mesh.vertices())
                v->scaleBy({factor, factor, factor});
            return {{"size", sizeAlongX(mesh)}};
        });
}

// Turns the flag's text into a whole number of zero or more. An empty optional means refusal,
// which the driver reports as a bad value or a missing one.
std::optional<int> parseCount(const MeshBenchValueText &text)
{
    // Stays false when the flag came without a value, so the stand-by 0 below is not mistaken for
    // a count. toInt also clears it for "1.5" and for numbers too large for an int.
    bool ok = false;
    const int count = text ? text->toInt(&ok) : 0;
    return ok && count >= 0 ? std::optional<int>(count) : std::nullopt;
}

MeshBenchStage dropStage()
{
    // The count is a limit, not a demand: when N exceeds the live triangles the loop runs out and
    // "dropped" tells how many really went.
    return meshBenchStage<int>("drop", "--drop=N  deletes N triangles", parseCount,
                               [](StlObject &mesh, const int &count) -> MeshBenchFields {
                                   int dropped = 0;
                                   // The index runs over deleted triangles too, which is why each
                                   // one is tested. A second drop stage passes over what the first
                                   // removed and takes the next live ones.
                                   for (std::uint32_t i = 0; i < mesh.triangleCount() && dropped < count; ++i)
                                       if (!mesh.triangleAt(i)->isDeleted()) {
                                           mesh.removeTriangle(mesh.triangleAt(i), true);
                                           ++dropped;
                                       }
                                   // Reads the live count after the removals, so a cube under
                                   // --drop=1 reports triangles=11 dropped=1.
                                   return {{"triangles", mesh.liveTriangleCount()}, {"dropped", dropped}};
                               });
}

MeshBenchStage failStage()
{
    // std::monostate is the value type of a stage that takes no value; parseNoValue refuses
    // "--fail=yes".
    return meshBenchStage<std::monostate>("fail", "--fail  fails", parseNoValue,
                                          [](StlObject &, const std::monostate &) -> MeshBenchFields {
                                              // The exception's text ends up on the error stream
                                              // as "--fail failed: no luck", and the stages behind
                                              // it do not run for that file.
                                              throw std::runtime_error("no luck");
                                          });
}

// --twin=SIDE cuts nothing but hands over a part, a cube of that side, and leaves the mesh as
// it was.
MeshBenchStage twinStage()
{
    // A part stage gets a second argument, the pointer to fill. Ownership of the new object passes
    // to the caller through it, and --save-part later writes it.
    return meshBenchPartStage<double>("twin", "--twin=SIDE  makes a cube part", parseNumberIn(0.001, 1000),
                                      [](StlObject &mesh, std::unique_ptr<ObjectEx> &part, const double &side) {
                                          part = std::make_unique<ObjectEx>();
                                          MeshShapes::buildImported(*part, MeshShapes::cube(side));
                                          // Counts the mesh, not the part, so the field stays at
                                          // 12 for a cube whatever side the twin has.
                                          return MeshBenchFields {{"triangles", mesh.liveTriangleCount()}};
                                      });
}

// --identity reports the scene object the frame hands the stages: its name, bare file name
// and path, or "none" for a bare mesh.
MeshBenchStage identityStage()
{
    return meshBenchStage<std::monostate>(
        "identity", "--identity  reports the object's name and paths", parseNoValue,
        [](StlObject &mesh, const std::monostate &) -> MeshBenchFields {
            // The pointer form of the cast gives null for a bare StlObject, where the reference
            // form would throw.
            const auto *object = dynamic_cast<const ObjectEx *>(&mesh);
            if (!object)
                return {{"object", std::string("none")}};
            // Paths are held as wide strings and go through QString to become UTF-8 like the rest
            // of the line.
            return {{"name", object->name().toStdString()},
                    {"file", QString::fromStdWString(object->filePath()).toStdString()},
                    {"source", QString::fromStdWString(object->sourcePath()).toStdString()}};
        });
}

// A triangle as its three corners, turned to start at the smallest, so that two files agree
// on it whatever corner they start with; the winding is kept.
using Corners = std::array<std::array<float, 3>, 3>;

// Takes a copy and returns it turned, leaving the caller's corners alone.
Corners startingAtSmallest(Corners corners)
{
    // Corners compare by x, then y, then z. Rotation keeps the cyclic order: (0,10,0), (0,0,0),
    // (10,0,0) becomes (0,0,0), (10,0,0), (0,10,0). Sorting the three corners instead would make a
    // reversed triangle look equal to the right one.
    std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
    return corners;
}

// Brings facet records into the form that sortedTrianglesOfFile gives for a loaded file, so that
// the two can be compared with ==.
std::vector<Corners> sortedTriangles(const std::vector<StlFacetRecord> &facets)
{
    std::vector<Corners> triangles;
    for (const StlFacetRecord &facet : facets) {
        Corners corners;
        // A record holds the normal in floats 0 to 2 and the corners in 3 to 11; corner 2's z, for
        // example, is 3 + 3 · 2 + 2 = 11. The normal is left out of the comparison.
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                corners[c][k] = facet[3 + 3 * c + k];
        triangles.push_back(startingAtSmallest(corners));
    }
    // Sorting removes the order of the file but keeps duplicates, so a triangle written twice
    // still makes the lists differ.
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// The live triangles of a mesh file as it loads, in the form above.
std::vector<Corners> sortedTrianglesOfFile(const QString &path)
{
    // Declared before the handler, which is given its address, so that the mesh is destroyed after
    // the handler.
    StlObject mesh;
    // The handler is chosen from the path and may be null for an unknown format. Either failure
    // returns an empty list, which then differs from the triangles a test expects.
    const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(path, &mesh));
    if (!handler || handler->load() != 1)
        return {};
    std::vector<Corners> triangles;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        // The index covers deleted triangles as well, and these have to be skipped to match what
        // the file is meant to show.
        const StlTriangle *t = mesh.triangleAt(i);
        if (t->isDeleted())
            continue;
        Corners corners;
        for (int c = 0; c < 3; ++c) {
            const StlVertex *v = t->vertex(c);
            // Vertices hold doubles while the facet records hold floats. Going back to float makes
            // exact comparison possible.
            corners[c] = {float(v->x), float(v->y), float(v->z)};
        }
        triangles.push_back(startingAtSmallest(corners));
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// googletest builds a new fixture for each test, so the folder and both streams start fresh and no
// test sees another's files.
class StlMeshBenchTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder to write to.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The hook outlives the test unless it is cleared, and one set by a test may hold references
    // to that test's local variables.
    void TearDown() override { setMemoryCheckHook({}); } // the driver installs one

    // Two calls with the same name write the same file again, so tests that need two cubes must
    // pass a second name.
    QString cubeFile(const QString &name = QStringLiteral("cube.stl"), float size = 10)
    {
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(writeFile(path, binaryStl(cubeFacets(size))));
        return path;
    }

    // Returns the driver's exit code and leaves what it printed in out and err. The tests' own
    // stages come in addition to the built-in ones such as --slice.
    int run(const QStringList &arguments)
    {
        // Setting an empty string drops the text of the run before, so a search in out or err
        // cannot find an older message.
        out.str(std::string());
        err.str(std::string());
        return runMeshBench(arguments, out, err,
                            {stretchStage(), dropStage(), failStage(), twinStage(), identityStage()});
    }

    // The folder and its contents are deleted when the fixture is destroyed.
    QTemporaryDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(StlMeshBenchTest, LineOfACube)
{
    const QString path = cubeFile();
    const MeshBenchResult result = measureMeshFile(path);
    // The figures of a 10 mm cube: 12 triangles with 3 sides each, every side shared by two, give
    // 12 · 3 / 2 = 18 edges; the area is 6 · 100 and the volume 10 · 10 · 10.
    EXPECT_EQ(withoutTimings(meshBenchLine(result)),
              "file=" + path.toStdString()
                  + " result=1 triangles=12 vertices=8 edges=18 shells=1 area=600.000 volume=1000.000");
    // The memory figure was cut out of the compared line, and since it varies from run to run it
    // can only be checked for being there.
    EXPECT_GT(result.peakMib, 0);
}

TEST_F(StlMeshBenchTest, HugeMeasuresArePrintedInExponentForm)
{
    // A side of 1e30 gives an area of 6e60 and a volume of 1e90. Both fit a double but are far
    // beyond a float, and in fixed notation the volume would take 91 digits before the point.
    const QString path = dir.filePath(QStringLiteral("huge.stl"));
    ASSERT_TRUE(writeFile(path, binaryStl(cubeFacets(1e30f))));
    const std::string line = meshBenchLine(measureMeshFile(path));
    // The trailing " load_ms=" pins the match to the two measures of the load, and \S+ takes in
    // stray characters so that the stricter pattern below can reject them.
    static const QRegularExpression fields(QStringLiteral(" area=(\\S+) volume=(\\S+) load_ms="));
    const QRegularExpressionMatch match = fields.match(QString::fromStdString(line));
    ASSERT_TRUE(match.hasMatch()) << line;
    const struct
    {
        const char *name;
        QString text;
        double expected;
    } cases[] = {{"area", match.captured(1), 6e60}, {"volume", match.captured(2), 1e90}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the characters of a number: nothing unwritten of the buffer leaks in.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]\\.?[0-9]*e\\+[0-9]+$")).match(c.text).hasMatch())
            << c.text.toStdString();
        bool ok = false;
        const double value = c.text.toDouble(&ok);
        EXPECT_TRUE(ok && std::isfinite(value)) << c.text.toStdString();
        // Compares the ratio, since an absolute tolerance means nothing at 1e90. The margin covers
        // the side itself, as 1e30f is not exactly 1e30.
        EXPECT_NEAR(value / c.expected, 1.0, 1e-6);
    }
    EXPECT_NE(line.find(" result=1 triangles=12 vertices=8 edges=18 shells=1 "), std::string::npos) << line;
}

TEST_F(StlMeshBenchTest, AFileTheMemoryCheckRefusesIsNotLoaded)
{
    const QString cube = cubeFile();
    // Records each size the hook is asked about, so the number of questions is checked along with
    // the amount.
    std::vector<std::uint64_t> asked;
    // Captures by reference, which holds only while this test runs; the run below replaces the
    // hook and TearDown clears it.
    setMemoryCheckHook([&](std::uint64_t bytes) {
        asked.push_back(bytes);
        return false;
    });
    // The refusal comes back in the result's failure text, with the load result and the counts
    // left at zero.
    const MeshBenchResult result = measureMeshFile(cube);
    EXPECT_EQ(result.failure, "not enough memory to load the file");
    EXPECT_EQ(result.loadResult, 0);
    EXPECT_EQ(result.triangles, 0u);
    // Comparing the whole vector proves a single question, for 330 · 12 = 3960 bytes.
    EXPECT_EQ(asked, std::vector<std::uint64_t>{330 * 12}); // the handler's estimate, before the load

    // The driver installs the real check, which a cube passes.
    EXPECT_EQ(run({cube}), 0) << err.str();
    // The driver must have replaced the refusing hook before it loaded; otherwise the run above
    // would have ended with 1.
    ASSERT_TRUE(memoryCheckHook());
    EXPECT_TRUE(memoryCheckHook()(1024));
}

TEST_F(StlMeshBenchTest, StagesWorkOnSceneObjectsNamedAfterTheFile)
{
    // Two dots tell the rules apart: the object's name loses just the last suffix and stays
    // "bracket.left", not "bracket".
    const QString path = cubeFile(QStringLiteral("bracket.left.stl"));
    ASSERT_EQ(run({QStringLiteral("--identity"), QStringLiteral("--copy"), QStringLiteral("--identity"), path}), 0)
        << err.str();
    // The source field holds the absolute path, while "file=" at the start of the line repeats the
    // path as it was given.
    const std::string absolute = QFileInfo(path).absoluteFilePath().toStdString();
    // The copy stage's new object is the scene object's duplicate: its name, not its paths.
    EXPECT_EQ(linesWithoutTimings(out.str()),
              std::vector<std::string>{"file=" + path.toStdString()
                                       + " result=1 triangles=12 vertices=8 edges=18 shells=1 area=600.000"
                                         " volume=1000.000 identity_ms=* name=bracket.left file=bracket.left.stl"
                                         " source="
                                       + absolute + " copy_ms=* triangles=12 shells=1 identity_ms=* name=bracket.left file= source="});
}

// The counts check each other: 416 · 3 / 2 = 624 edges, and 210 - 624 + 416 = 2, as for a closed
// surface without a tunnel. The area is 208 · 25 = 5200.
TEST_F(StlMeshBenchTest, LineOfTheSampleModel)
{
    // 80 cells of 5 mm: 10,000 mm³; the faces of 208 cell squares, two triangles each.
    EXPECT_EQ(withoutTimings(meshBenchLine(measureMeshFile(SamplePath))),
              "file=" + SamplePath.toStdString()
                  + " result=1 triangles=416 vertices=210 edges=624 shells=1 area=5200.000 volume=10000.000");
}

// Ties the stored sample to the generator byte for byte, so a change to the bracket's shape needs
// the sample written anew and the figures in the test above worked out again.
TEST_F(StlMeshBenchTest, SampleModelIsTheGeneratorsOutputAndHasOverhangs)
{
    const QString path = dir.filePath(QStringLiteral("bracket.stl"));
    ASSERT_TRUE(writeBracketModel(path));
    EXPECT_EQ(readFile(path), readFile(SamplePath)) << "res/samples/bracket.stl is out of date: run velmora-make-sample";

    int overhangs = 0;
    // Index 2 is the z of the normal, and 5, 8 and 11 are the z of the three corners. A downward
    // facet lying on the bed at z = 0 fails the second test and is not an overhang.
    for (const StlFacetRecord &facet : bracketFacets()) {
        const bool facesDown = facet[2] < 0;
        const bool aboveTheBed = facet[5] > 0 && facet[8] > 0 && facet[11] > 0;
        overhangs += facesDown && aboveTheBed ? 1 : 0;
    }
    // Two triangles per cell square: 3 · 4 = 12 squares give 24 and 4 squares give 8, together 32.
    EXPECT_EQ(overhangs, 2 * 3 * 4 + 2 * 4); // the arm's underside between wall and hook, the hook's
}

TEST_F(StlMeshBenchTest, DriverPrintsOneLinePerFileAndFailsWhenOneDoesNotLoad)
{
    const QString cube = cubeFile();
    // The same path given twice is measured twice; files are not merged.
    EXPECT_EQ(run({cube, cube}), 0) << err.str();
    EXPECT_EQ(QString::fromStdString(out.str()).count(QStringLiteral("result=1 triangles=12")), 2);
    EXPECT_TRUE(err.str().empty());

    const QString missing = dir.filePath(QStringLiteral("missing.stl"));
    // One bad file decides the exit code even though the cube before it loaded.
    EXPECT_EQ(run({cube, missing}), 1);
    // The file that failed still gets its own line, with result=0, so the output keeps one line
    // per file; the reason goes to the error stream.
    EXPECT_NE(out.str().find("file=" + missing.toStdString() + " result=0 triangles=0"), std::string::npos);
    EXPECT_NE(err.str().find(missing.toStdString() + ": the file did not load"), std::string::npos);

    // An unknown extension has a message of its own, distinct from a file that could not be
    // loaded.
    EXPECT_EQ(run({dir.filePath(QStringLiteral("model.obj"))}), 1);
    EXPECT_NE(err.str().find("no mesh format has this file's extension"), std::string::npos);
}

TEST_F(StlMeshBenchTest, BadCommandLinesGetUsage)
{
    // Three different mistakes: no arguments at all, an unknown flag, and a list holding one empty
    // argument, which must not count as a file name.
    for (const QStringList &arguments : {QStringList(), QStringList{QStringLiteral("--fast")}, QStringList{QString()}}) {
        EXPECT_EQ(run(arguments), 2);
        EXPECT_TRUE(out.str().empty());
        EXPECT_NE(err.str().find("usage: velmora-meshbench [--STAGE[=VALUE]]... [--save=PATH] [--save-part=PATH] FILE..."),
                  std::string::npos);
    }
}

TEST_F(StlMeshBenchTest, StagesRunInTheOrderGivenOnEveryFile)
{
    const QString big = cubeFile();
    // A second size shows that each file starts from its own mesh: a scale or a drop count carried
    // over from the first file would change these figures.
    const QString small = cubeFile(QStringLiteral("small.stl"), 5);
    // Flags may follow the files; the stages keep the order of the command line.
    ASSERT_EQ(run({QStringLiteral("--stretch=2"), big, QStringLiteral("--drop=1"), small, QStringLiteral("--stretch=3")}), 0)
        << err.str();
    EXPECT_TRUE(err.str().empty()) << err.str();
    // Both stretch stages print "size", so the order of the fields shows the order of the stages.
    // %1 and %2 are filled in with the sizes after the first and the second stretch.
    const std::string stages = " stretch_ms=* size=%1 drop_ms=* triangles=11 dropped=1 stretch_ms=* size=%2";
    // Builds the whole line from the side: for 5 mm the area is 6 · 25 = 150 and the volume 125,
    // then the stages give 10.000 and 30.000. The load's figures are those before a stage has run.
    const auto expected = [&](const QString &path, int size, const char *scaled, const char *twiceScaled) {
        return "file=" + path.toStdString() + " result=1 triangles=12 vertices=8 edges=18 shells=1 area="
               + std::to_string(6 * size * size) + ".000 volume=" + std::to_string(size * size * size) + ".000"
               + QString::fromStdString(stages).arg(QLatin1String(scaled), QLatin1String(twiceScaled)).toStdString();
    };
    // The outer parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    EXPECT_EQ(linesWithoutTimings(out.str()),
              (std::vector<std::string>{expected(big, 10, "20.000", "60.000"), expected(small, 5, "10.000", "30.000")}));
}

TEST_F(StlMeshBenchTest, LineBuilderFormatsEveryKindOfField)
{
    // Filled in by hand, so the formatting is tested without a file; members left alone show how
    // the defaults print.
    MeshBenchResult result;
    result.path = QStringLiteral("m.stl");
    result.loadMs = 4;
    result.buildMs = 5;
    result.peakMib = 6;
    // 3000000000 is above 2147483647, the largest signed 32-bit number, so a detour through int
    // would show. 0.12345 is cut to three decimals, and the second stage, without fields, prints
    // just its time.
    result.stages = {{"first", 7, {{"count", std::uint32_t(3000000000u)}, {"share", 0.12345}, {"mode", std::string("fast")}}},
                     {"second", 8, {}}};
    EXPECT_EQ(meshBenchLine(result), "file=m.stl result=0 triangles=0 vertices=0 edges=0 shells=0 area=0.000 volume=0.000"
                                     " load_ms=4 build_ms=5 peak_mib=6 first_ms=7 count=3000000000 share=0.123 mode=fast"
                                     " second_ms=8");
}

TEST_F(StlMeshBenchTest, BadFlagsAndValuesExitBeforeAnyFileIsRead)
{
    struct Case
    {
        const char *flag;
        const char *message;
    };
    // "nan" and "1e9" can both be read as numbers, so a parser that checked the syntax alone would
    // let them through. The save paths are judged here too, by extension and by folder, so that a
    // long run does not end in a save that could not succeed.
    const Case cases[] = {
        {"--stretch=abc", "bad value for --stretch: \"abc\""},
        {"--stretch=", "bad value for --stretch: \"\""},
        {"--stretch=nan", "bad value for --stretch: \"nan\""},
        {"--stretch=1e9", "bad value for --stretch: \"1e9\""},
        {"--stretch", "--stretch needs a value"},
        {"--drop=1.5", "bad value for --drop: \"1.5\""},
        {"--drop=-1", "bad value for --drop: \"-1\""},
        {"--fail=yes", "bad value for --fail: \"yes\""},
        {"--fast", "unknown flag \"--fast\""},
        {"--", "unknown flag \"--\""},
        {"--save", "--save needs a path"},
        {"--save=", "--save needs a path"},
        {"--save=out.obj", "--save: no mesh format has the extension of \"out.obj\" (.stl, .ply, .vstl, .slc)"},
        {"--save=out", "--save: no mesh format has the extension of \"out\" (.stl, .ply, .vstl, .slc)"},
        {"--save=/no/such/folder/out.stl", "--save: the folder /no/such/folder does not exist"},
        {"--save-part", "--save-part needs a path"},
        {"--save-part=out.obj", "--save-part: no mesh format has the extension of \"out.obj\" (.stl, .ply, .vstl, .slc)"},
    };
    const QString cube = cubeFile();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flag);
        // The bad flag comes after the file, so a file read before the whole command line is
        // judged would show as a line on out.
        EXPECT_EQ(run({cube, QString::fromLatin1(c.flag)}), 2);
        // An empty stream is the proof that the cube was not measured before the flag was refused.
        EXPECT_TRUE(out.str().empty()) << out.str();
        // The program's name in front and the line break behind make the search match the whole
        // message, not a part of a longer one.
        EXPECT_NE(err.str().find(std::string("velmora-meshbench: ") + c.message + "\n"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("usage: velmora-meshbench"), std::string::npos);
    }
    // Each flag is valid alone and only the repetition is refused; the last check makes sure that
    // the refusal leaves no file.
    const QString first = dir.filePath(QStringLiteral("a.stl"));
    EXPECT_EQ(run({QStringLiteral("--save=") + first, QStringLiteral("--save=") + first, cube}), 2);
    EXPECT_NE(err.str().find("--save is given twice"), std::string::npos) << err.str();
    EXPECT_FALSE(QFile::exists(first));
}

TEST_F(StlMeshBenchTest, UsageListsTheStages)
{
    EXPECT_EQ(run({}), 2);
    // The first text ties --slice to the head of the list, ahead of the tests' own stages. The
    // last one is the usage's example of numbered save names.
    for (const char *line : {"\nStages:\n  --slice=LAYER_MM", "  --stretch=FACTOR  stretches the mesh\n",
                             "  --drop=N  deletes N triangles\n", "  --fail  fails\n", "out.stl: out-1.stl, out-2.stl"})
        EXPECT_NE(err.str().find(line), std::string::npos) << line;

    // Without stages of the caller's own the list holds the built-in ones; a --stretch here would
    // mean that the driver remembered the stages of the call before.
    std::ostringstream usage;
    EXPECT_EQ(runMeshBench({}, out, usage), 2);
    EXPECT_NE(usage.str().find("Stages:\n  --slice=LAYER_MM"), std::string::npos) << usage.str();
    EXPECT_EQ(usage.str().find("--stretch"), std::string::npos) << usage.str();
}

// The 10 mm cube in layers of 0.5 mm: 20 squares of 100 mm² at heights 0.25, 0.75 … 9.75.
TEST_F(StlMeshBenchTest, SliceStageCutsTheCubeIntoItsLayers)
{
    EXPECT_EQ(run({QStringLiteral("--slice=0.5"), cubeFile()}), 0) << err.str();
    const std::string line = out.str();
    // The sums behind the fields: 10 / 0.5 = 20 layers, 20 · 100 = 2000 of area, and 100 · (0.25 +
    // 0.75 + … + 9.75) = 100 · 100 = 10000. The moment would change if the layers lay at wrong
    // heights, which the area alone would not show.
    EXPECT_NE(line.find(" layers=20 contours=20 open=0 slice_area=2000.000 slice_moment=10000.000\n"),
              std::string::npos)
        << line;
    // "nan" and "inf" are refused along with zero, negative and missing heights, before the cube
    // is loaded.
    for (const char *bad : {"--slice=0", "--slice=-1", "--slice=nan", "--slice=inf", "--slice"}) {
        SCOPED_TRACE(bad);
        out.str("");
        EXPECT_EQ(run({QString::fromLatin1(bad), cubeFile()}), 2);
        EXPECT_TRUE(out.str().empty());
    }
    // Too many layers for this mesh: the file's stage fails with the reason.
    EXPECT_EQ(run({QStringLiteral("--slice=1e-6"), cubeFile()}), 1);
}

// A field of the slices-to-mesh stage on the driver's line, as a number; NaN when the line
// has none.
static double fieldOf(const std::string &line, const char *name)
{
    // The blank in front keeps "volume" from matching inside "stack_volume". The name goes into
    // the pattern as it is, so it must hold no characters special to a regular expression.
    const QRegularExpression field(QStringLiteral(" %1=(-?[0-9.]+)").arg(QLatin1String(name)));
    const QString text = QString::fromStdString(line);
    // The search starts at the stage's own " s2m=", because the load has already printed fields
    // such as "triangles" and "volume" earlier on the line.
    const QRegularExpressionMatch match = field.match(text, text.indexOf(QStringLiteral(" s2m=")));
    // NaN fails every equality and range check, so a missing field fails the test that asked for
    // it.
    return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

// The cube's 20 layers of 0.5 mm back to a mesh at detail 100 (cell 0.5 mm): one closed
// shell, which the save writes; the stack's volume counts the 19 slabs above the first layer.
TEST_F(StlMeshBenchTest, SlicesToMeshStageRebuildsTheCubeFromItsLayers)
{
    const QString saved = dir.filePath(QStringLiteral("rebuilt.stl"));
    ASSERT_EQ(run({QStringLiteral("--slice=0.5"), QStringLiteral("--slices-to-mesh=100"), QStringLiteral("--save=") + saved,
                   cubeFile()}),
              0)
        << err.str();
    const std::string line = linesWithoutTimings(out.str()).at(0);
    // The stack holds 19 · 0.5 · 100 = 950 mm³. The "$" demands that nothing follows it, while the
    // triangle and vertex counts stay open because they depend on how the mesh is rebuilt.
    EXPECT_TRUE(QString::fromStdString(line).contains(QRegularExpression(
        QStringLiteral(" slices_to_mesh_ms=\\* s2m_ms=\\* s2m=1 cell=0.500 triangles=\\d+ vertices=\\d+ shells=1 "
                       "border_edges=0 volume=[0-9.]+ stack_volume=950.000$"))))
        << line;
    // The rebuilt volume is bounded, not fixed, because the 0.5 mm cells do not give back the
    // exact cube.
    EXPECT_GT(fieldOf(line, "volume"), 900);
    EXPECT_LT(fieldOf(line, "volume"), 1000);
    // The count on the line must be that of the saved file, which shows that the rebuilt mesh was
    // written and not the loaded one.
    EXPECT_EQ(double(sortedTrianglesOfFile(saved).size()), fieldOf(line, "triangles"));

    // Without slice layers there is nothing to convert, and the mesh stays.
    EXPECT_EQ(run({QStringLiteral("--slices-to-mesh"), QStringLiteral("--save=") + saved, cubeFile()}), 0) << err.str();
    // The bare flag is accepted here, and s2m=0 with exit code 0 means that a mesh without layers
    // is no error.
    EXPECT_NE(linesWithoutTimings(out.str()).at(0).find(" slices_to_mesh_ms=* s2m=0"), std::string::npos) << out.str();
    // The second run wrote over the first one's file, so finding the plain cube there proves that
    // the mesh was left alone.
    EXPECT_EQ(sortedTrianglesOfFile(saved), sortedTriangles(cubeFacets(10)));

    // The value is a whole number from 1 to 100. An empty value after "=" is refused even though
    // the flag may stand without one.
    for (const char *bad : {"--slices-to-mesh=0", "--slices-to-mesh=101", "--slices-to-mesh=1.5", "--slices-to-mesh=x",
                            "--slices-to-mesh="}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({QString::fromLatin1(bad), cubeFile()}), 2);
        EXPECT_TRUE(out.str().empty());
    }
}

// A sphere of radius 50 in layers of 0.5 mm: the rebuilt mesh encloses what the layers hold.
TEST_F(StlMeshBenchTest, SlicesToMeshKeepsTheSpheresVolume)
{
    const QString path = dir.filePath(QStringLiteral("sphere.stl"));
    ASSERT_TRUE(writeFile(path, binaryStl(MeshShapes::uvSphereFacets(96, 48))));
    ASSERT_EQ(run({QStringLiteral("--slice=0.5"), QStringLiteral("--slices-to-mesh=100"), path}), 0) << err.str();
    const std::string line = out.str();
    EXPECT_EQ(fieldOf(line, "s2m"), 1) << line;
    EXPECT_EQ(fieldOf(line, "border_edges"), 0);
    EXPECT_EQ(fieldOf(line, "shells"), 1);
    // A ratio, so the margin grows with the solid: 1 % is roughly 5,200 mm³ of a sphere of about
    // 523,600.
    EXPECT_NEAR(fieldOf(line, "volume") / fieldOf(line, "stack_volume"), 1, 0.01) << line;
}

// A band 1 mm either side of the 10 mm cube's middle holds no centroid (they lie at 10/3 and
// 20/3 up the sides, and on the top and bottom); 3 mm takes the 8 side triangles.
TEST_F(StlMeshBenchTest, DeleteBandStageDeletesTheMiddleTriangles)
{
    // Two bands in one run, so the second works on the mesh the first left, here still the whole
    // cube. They cover heights 4 to 6 and then 2 to 8, and only the latter holds 3.33 and 6.67.
    EXPECT_EQ(run({QStringLiteral("--delete-band=1"), QStringLiteral("--delete-band=3"), cubeFile()}), 0) << err.str();
    const std::string line = out.str();
    // The name of the next time field belongs to the searched text, which ties these numbers to
    // the first band; the line break below ties the others to the last.
    EXPECT_NE(line.find(" deleted=0 shells=1 triangles=12 delete_band_ms="), std::string::npos) << line;
    // With the sides gone, the top and the bottom remain as two separate shells of two triangles
    // each.
    EXPECT_NE(line.find(" deleted=8 shells=2 triangles=4\n"), std::string::npos) << line;
    EXPECT_EQ(run({QStringLiteral("--delete-band=0"), cubeFile()}), 2);
}

// Entry 5 leaves the 10 mm cube as it is; two uniform passes pull its corners in, which
// costs volume, and the box is then given its size back.
TEST_F(StlMeshBenchTest, SmoothStageKeepsTheBoxAndRecountsTheVolume)
{
    ASSERT_EQ(run({QStringLiteral("--smooth=5,1"), QStringLiteral("--smooth=0,2"), cubeFile()}), 0) << err.str();
    const std::string line = linesWithoutTimings(out.str()).at(0);
    // The text stops right after "volume=", so the number to read begins where the match ends.
    const std::string kept = " smooth_ms=* size=10.000,10.000,10.000 volume=1000.000 smooth_ms=* size=10.000,10.000,10.000 volume=";
    const std::size_t at = line.find(kept);
    ASSERT_NE(at, std::string::npos) << line;
    // std::stod stops at the first character that is no part of the number and throws if there is
    // none.
    const double smoothedVolume = std::stod(line.substr(at + kept.size()));
    EXPECT_GT(smoothedVolume, 0);
    // 999 and not 1000, so that a mere rounding difference does not pass for smoothing.
    EXPECT_LT(smoothedVolume, 999);

    // Exactly two whole numbers are required. 7 and -1 are no entries of the list, and a negative
    // number of passes is refused as well.
    for (const char *bad : {"--smooth", "--smooth=", "--smooth=0", "--smooth=0,1,2", "--smooth=7,1", "--smooth=-1,1",
                            "--smooth=0,-1", "--smooth=1.5,1", "--smooth=x,1"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({QString::fromLatin1(bad), cubeFile()}), 2);
        EXPECT_TRUE(out.str().empty()) << out.str();
    }
}

// The 10 mm cube stretched to 20 x 10 x 5 (area 700, volume 1000), turned a quarter about z
// (20 along y), reflected (still facing out) and copied; the copy is what the next stage
// and the save see.
TEST_F(StlMeshBenchTest, TransformAndCopyStagesReportTheMeshTheyLeave)
{
    const QString cube = cubeFile();
    const QString saved = dir.filePath(QStringLiteral("copied.stl"));
    ASSERT_EQ(run({QStringLiteral("--scale=2,1,0.5"), QStringLiteral("--rotate=0,0,90"), QStringLiteral("--mirror=x"),
                   QStringLiteral("--scale=1"), QStringLiteral("--copy"), QStringLiteral("--drop=1"),
                   QStringLiteral("--save=") + saved, cube}),
              0)
        << err.str();
    // The steps in figures: 20 x 10 x 5 has the area 2 · (200 + 100 + 50) = 700, and the quarter
    // turn swaps x and y to 10 x 20 x 5. A mirror that left the winding alone would report -1000.
    // A single factor, as in --scale=1, holds for all three axes.
    EXPECT_EQ(linesWithoutTimings(out.str()),
              (std::vector<std::string>{"file=" + cube.toStdString()
                                        + " result=1 triangles=12 vertices=8 edges=18 shells=1 area=600.000"
                                          " volume=1000.000 scale_ms=* area=700.000 volume=1000.000 rotate_ms=*"
                                          " size=10.000,20.000,5.000 mirror_ms=* volume=1000.000 scale_ms=*"
                                          " area=700.000 volume=1000.000 copy_ms=* triangles=12 shells=1 drop_ms=*"
                                          " triangles=11 dropped=1"}));
    // Eleven triangles in the file show that the drop and the save both worked on the copy and not
    // on the object it was made from.
    EXPECT_EQ(sortedTrianglesOfFile(saved).size(), 11u);
}

// The corner tetrahedron of 10 mm legs (166.667 mm³), copied reflected through its box
// centre on each axis: the copy goes on to the save, holds the reflected triangles turned
// to face out (its volume positive), and the reflection of x moves the corner to x = 10.
TEST_F(StlMeshBenchTest, MirrorCopyStageHandsOnTheReflectedCopy)
{
    MeshShape tetrahedron;
    // Four corners and four faces, with the volume 10 · 10 · 10 / 6 = 166.667. Unlike a cube, this
    // shape differs from its mirror image, so a missing reflection cannot go unnoticed.
    tetrahedron.positions = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    tetrahedron.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    const QString path = dir.filePath(QStringLiteral("corner.stl"));
    ASSERT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(tetrahedron))));
    const QString saved = dir.filePath(QStringLiteral("mirrored.stl"));
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        // Indexing the literal picks the axis letter: axis 1 gives "--mirror-copy=y".
        const QString flag = QStringLiteral("--mirror-copy=") + QLatin1Char("xyz"[axis]);
        ASSERT_EQ(run({flag, QStringLiteral("--save=") + saved, path}), 0) << err.str();
        EXPECT_NE(out.str().find(" mirror_copy_ms="), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(" triangles=4 volume=166.667\n"), std::string::npos) << out.str();
        MeshShape reflected = tetrahedron;
        for (Point3d &p : reflected.positions) {
            // A reference to the coordinate of the current axis, so the assignment below changes
            // the point itself.
            double &c = axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
            // The box runs from 0 to 10 and its centre is 5, so reflecting c gives 2 · 5 - c: 0
            // becomes 10 and 10 becomes 0.
            c = 10 - c;
        }
        // Reflection turns the triangles inside out, so the expected shape needs its faces
        // reversed. The comparison keeps the winding and would otherwise fail.
        EXPECT_EQ(sortedTrianglesOfFile(saved), sortedTriangles(MeshShapes::facetsOf(MeshShapes::reversed(reflected))));
    }
    EXPECT_EQ(run({QStringLiteral("--mirror-copy=w"), path}), 2);
    EXPECT_EQ(run({QStringLiteral("--mirror-copy"), path}), 2);
}

TEST_F(StlMeshBenchTest, TransformStagesRefuseBadValues)
{
    struct Case
    {
        const char *flag;
        const char *message;
    };
    // --scale takes one factor or three, so two are refused, as are zero and negative factors,
    // which would flatten or reflect the mesh. --mirror takes a single axis letter.
    const Case cases[] = {
        {"--rotate=1,2", "bad value for --rotate: \"1,2\""},
        {"--rotate=0,x,0", "bad value for --rotate: \"0,x,0\""},
        {"--rotate=0,inf,0", "bad value for --rotate: \"0,inf,0\""},
        {"--rotate", "--rotate needs a value"},
        {"--scale=0", "bad value for --scale: \"0\""},
        {"--scale=1,-1,1", "bad value for --scale: \"1,-1,1\""},
        {"--scale=1,2", "bad value for --scale: \"1,2\""},
        {"--mirror=w", "bad value for --mirror: \"w\""},
        {"--mirror=xy", "bad value for --mirror: \"xy\""},
        {"--copy=2", "bad value for --copy: \"2\""},
    };
    const QString cube = cubeFile();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flag);
        // The flag stands behind the file, so the empty output checked next shows that the command
        // line is judged before anything is loaded.
        EXPECT_EQ(run({cube, QString::fromLatin1(c.flag)}), 2);
        EXPECT_TRUE(out.str().empty()) << out.str();
        EXPECT_NE(err.str().find(std::string("velmora-meshbench: ") + c.message + "\n"), std::string::npos) << err.str();
    }
}

// The closed cube has no problem; the cube less one triangle has its three border edges
// round one hole, and a cube nested in it is a reversed shell.
TEST_F(StlMeshBenchTest, DiagnoseStageCountsTheProblems)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
        const char *fields;
    };
    // The searched texts end in a line break, so they have to be the last fields of the line. One
    // hole counts as one problem however many border edges it has, and the reversed inner shell is
    // counted without being a problem.
    const Case cases[] = {
        {"closed cube", MeshShapes::cube(10),
         " border_edges=0 holes=0 valid_holes=0 untraceable_edges=0 near_bad_edges=0 shells=1 inverted=0 noise_shells=0"
         " reversed_shells=0 overlaps=0 intersections=0 problems=0\n"},
        {"cube less one triangle", MeshShapes::cubeWithHole(1),
         " border_edges=3 holes=1 valid_holes=1 untraceable_edges=0 near_bad_edges=0 shells=1 inverted=0 noise_shells=0"
         " reversed_shells=0 overlaps=0 intersections=0 problems=1\n"},
        {"hollow cube", MeshShapes::nestedCubes(30, 10, true),
         " border_edges=0 holes=0 valid_holes=0 untraceable_edges=0 near_bad_edges=0 shells=2 inverted=0 noise_shells=0"
         " reversed_shells=1 overlaps=0 intersections=0 problems=0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is written anew for each case, and a run therefore reads the shape of its
        // own case.
        const QString path = dir.filePath(QStringLiteral("diagnosed.stl"));
        ASSERT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(c.shape))));
        EXPECT_EQ(run({QStringLiteral("--diagnose"), path}), 0) << err.str();
        const std::string line = out.str();
        EXPECT_NE(line.find(" diagnose_ms="), std::string::npos) << line;
        // The two inner times vary like the stage's own, so they are checked for being there and
        // kept out of the compared fields.
        EXPECT_NE(line.find(" octree_ms="), std::string::npos) << line;
        EXPECT_NE(line.find(" intersect_ms="), std::string::npos) << line;
        EXPECT_NE(line.find(c.fields), std::string::npos) << line;
    }
    EXPECT_EQ(run({QStringLiteral("--diagnose=1"), cubeFile()}), 2);
}

// Valid holes are filled flat and the counts taken again; a loose triangle's hole is as
// large as its shell, so it is not valid and stays open.
TEST_F(StlMeshBenchTest, FillHolesStageClosesTheValidHoles)
{
    // One triangle and nothing else: its border is a hole of three edges that no neighbour closes.
    MeshShape loose;
    loose.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    loose.faces = {{0, 1, 2}};
    struct Case
    {
        const char *name;
        MeshShape shape;
        const char *fields;
    };
    // The triangles added follow from the hole: a missing triangle takes one, and the square left
    // by the bottom's two triangles takes two. The volume of 1.000 shows that the patches face the
    // right way and close the cube.
    const Case cases[] = {
        {"closed cube", MeshShapes::cube(1), " filled=0 added=0 border_edges=0 holes=0 untraceable_edges=0 shells=1 volume=1.000\n"},
        {"cube less one triangle", MeshShapes::cubeWithHole(1),
         " filled=1 added=1 border_edges=0 holes=0 untraceable_edges=0 shells=1 volume=1.000\n"},
        {"cube without its bottom", MeshShapes::cubeWithHole(2),
         " filled=1 added=2 border_edges=0 holes=0 untraceable_edges=0 shells=1 volume=1.000\n"},
        {"loose triangle", loose, " filled=0 added=0 border_edges=3 holes=1 untraceable_edges=0 shells=1 volume=0.000\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("holed.stl"));
        ASSERT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(c.shape))));
        // The exit code is 0 for the loose triangle too, so a hole left open is not a failed
        // stage.
        EXPECT_EQ(run({QStringLiteral("--fill-holes"), path}), 0) << err.str();
        const std::string line = out.str();
        EXPECT_NE(line.find(" fill_holes_ms="), std::string::npos) << line;
        EXPECT_NE(line.find(c.fields), std::string::npos) << line;
    }
    EXPECT_EQ(run({QStringLiteral("--fill-holes=1"), cubeFile()}), 2);
}

// Half of a 256-triangle torus goes, the last batch overshooting by at most five vertices;
// what is left is still one closed shell with two triangles per vertex.
TEST_F(StlMeshBenchTest, ReduceStageHalvesATorusAndKeepsItClosed)
{
    const QString path = dir.filePath(QStringLiteral("torus.stl"));
    // 16 · 8 quads make 256 triangles on 128 vertices, so the stage aims at 128 triangles.
    ASSERT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(MeshShapes::torus(16, 8)))));
    ASSERT_EQ(run({QStringLiteral("--reduce=50"), path}), 0) << err.str();
    const QString line = QString::fromStdString(out.str());
    const QRegularExpression fields(QStringLiteral(
        " reduce_ms=\\d+ triangles=(\\d+) vertices=(\\d+) border_edges=0 shells=1 volume=(\\d+\\.\\d+)\n"));
    const QRegularExpressionMatch match = fields.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    const int triangles = match.captured(1).toInt();
    EXPECT_LE(triangles, 128);
    // Each removed vertex takes two triangles with it, so five vertices too many mean ten
    // triangles fewer: 128 - 10 = 118.
    EXPECT_GE(triangles, 118);
    // On a closed torus vertices - edges + triangles is 0 and the edges are 3/2 of the triangles,
    // which leaves half as many vertices as triangles. A torn or pinched surface would break this.
    EXPECT_EQ(match.captured(2).toInt(), triangles / 2);
    EXPECT_GT(match.captured(3).toDouble(), 0);

    // Both ends of the range are refused: 0 would remove nothing and 100 everything.
    for (const char *bad : {"--reduce", "--reduce=0", "--reduce=100", "--reduce=half"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({QString::fromLatin1(bad), path}), 2);
    }
}

// The repair leaves a seamed sphere with a reversed patch and a loose triangle closed,
// one shell, facing out, with the volume of the sphere it came from.
TEST_F(StlMeshBenchTest, RepairStageGivesBackTheSphere)
{
    MeshShape damaged = MeshShapes::seamedSphere(10, 16, 24, 3, 12, 0.002);
    // Swapping two corners reverses the winding, so faces 40 to 44 become a patch that faces
    // inwards.
    for (std::size_t f = 40; f < 45; ++f)
        std::swap(damaged.faces[f][1], damaged.faces[f][2]);
    // The triangle starts at x = 30, well away from a ball of radius 10, so it forms a shell of
    // its own, which the repair must drop to end with one.
    MeshShapes::append(damaged, MeshShape{{{30, 0, 0}, {31, 0, 0}, {30, 1, 0}}, {{0, 1, 2}}});
    const QString path = dir.filePath(QStringLiteral("damaged.stl"));
    ASSERT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(damaged))));
    const QString intact = dir.filePath(QStringLiteral("intact.stl"));
    ASSERT_TRUE(writeFile(intact, binaryStl(MeshShapes::facetsOf(MeshShapes::sphere({}, 10, 16, 24)))));

    // Reads the number behind the first place where the text occurs, or gives -1 when it does not
    // occur; no expected volume is negative, so that fails the comparison.
    const auto volumeAfter = [](const std::string &line, const std::string &field) {
        const std::size_t at = line.find(field);
        return at == std::string::npos ? -1.0 : std::stod(line.substr(at + field.size()));
    };
    EXPECT_EQ(run({intact}), 0) << err.str();
    // The reference is the undamaged facetted sphere as measured here, not 4/3 · π · r³, which a
    // mesh of flat triangles stays below. This run has no stage, so the first " volume=" is the
    // load's.
    const double expected = volumeAfter(out.str(), " volume=");
    EXPECT_EQ(run({QStringLiteral("--repair"), path}), 0) << err.str();
    const std::string line = out.str();
    EXPECT_NE(line.find(" repair_ms="), std::string::npos) << line;
    const std::string fields = " border_edges=0 near_bad_edges=0 holes=0 untraceable_edges=0 inverted=0 noise_shells=0 shells=1 volume=";
    ASSERT_NE(line.find(fields), std::string::npos) << line;
    // The long text is passed as the field, because a plain " volume=" would find the figure of
    // the damaged mesh from the load.
    EXPECT_NEAR(volumeAfter(line, fields), expected, 1e-4 * expected) << line;

    EXPECT_EQ(run({QStringLiteral("--repair"), cubeFile()}), 0) << err.str();
    // A sound cube has to come out with its full volume, so the repair does no harm where there is
    // nothing to mend.
    EXPECT_NE(out.str().find(" border_edges=0 near_bad_edges=0 holes=0 untraceable_edges=0 inverted=0 noise_shells=0 shells=1 volume=1000.000\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(run({QStringLiteral("--repair=1"), cubeFile()}), 2);
}

// A 20 mm cube hollowed inside and outside at quality 100 (cell 20 / 50, five thirds as
// coarse under the guard, off the whole cells of the wall), a 2 mm plate that cannot take a
// 1 mm wall inside, and the values the stage refuses.
TEST_F(StlMeshBenchTest, HollowStageReportsTheNewWall)
{
    // Needs a name: an unnamed object would be destroyed at the end of this statement, before the
    // first run.
    const CoarseHollowCells coarse;
    struct Case
    {
        const char *name;
        MeshShape shape;
        const char *flag;
        const char *fields;
    };
    // For the cubes the cell is 20 / 50 = 0.4 and then 0.4 · 5 / 3 = 0.667, and the triangle count
    // is left open. For the plate the whole text is fixed, since it must come through unchanged,
    // with 20 · 20 · 2 = 800.
    const Case cases[] = {
        {"cube inside", MeshShapes::cube(20), "--hollow=2,100", " hollow=1 new_shells=1 cell=0.667 triangles="},
        {"cube outside", MeshShapes::cube(20), "--hollow=2,100,out", " hollow=1 new_shells=1 cell=0.667 triangles="},
        {"plate inside", MeshShapes::box({0, 0, 0}, {20, 20, 2}), "--hollow=1",
         " hollow=0 new_shells=0 cell=0.200 triangles=12 shells=1 volume=800.000\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("solid.stl"));
        ASSERT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(c.shape))));
        // The plate expects 0 as well: a wall that does not fit is reported as hollow=0 and not as
        // an error.
        EXPECT_EQ(run({QString::fromLatin1(c.flag), path}), 0) << err.str();
        const std::string line = out.str();
        EXPECT_NE(line.find(" hollow_ms="), std::string::npos) << line;
        EXPECT_NE(line.find(c.fields), std::string::npos) << line;
        // A hollowed cube has two shells, the old surface and the new one, whether the wall grew
        // inwards or outwards. The plate keeps its one shell and is left out.
        if (std::string(c.fields).find("hollow=1") != std::string::npos) {
            EXPECT_NE(line.find(" shells=2 volume="), std::string::npos) << line;
        }
    }
    // The value is a thickness above zero, then optionally a quality up to 100, then optionally
    // "out"; "in" is not a word the stage knows.
    for (const char *bad : {"--hollow", "--hollow=0", "--hollow=-1", "--hollow=x", "--hollow=1,101", "--hollow=1,-1",
                            "--hollow=1,50,in", "--hollow=1,50,out,2", "--hollow=nan"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({QString::fromLatin1(bad), cubeFile()}), 2);
    }
}

// A 20 mm cube shrink-wrapped at speed 1 (cell 3.97 · sqrt(4 · 1200 / 3,000,000), four times
// coarser under the guard): the wrap replaces the mesh, so the fields after it describe the
// wrap; a source of only a noise shell is not wrapped and stays; the values the stage refuses.
TEST_F(StlMeshBenchTest, WrapStageReplacesTheMeshWithTheWrap)
{
    // The guard has to live through both runs. In figures: sqrt(4 · 1200 / 3,000,000) = 0.04, 3.97
    // · 0.04 = 0.1588, and four times that is 0.635.
    const CoarseWrapCells coarse;
    const QString cube = dir.filePath(QStringLiteral("wrapped.stl"));
    ASSERT_TRUE(writeFile(cube, binaryStl(MeshShapes::facetsOf(MeshShapes::cube(20)))));
    EXPECT_EQ(run({QStringLiteral("--wrap=1"), cube}), 0) << err.str();
    std::string line = out.str();
    EXPECT_NE(line.find(" wrap_ms="), std::string::npos) << line;
    EXPECT_NE(line.find(" wrap=1 cell=0.635 triangles="), std::string::npos) << line;
    // Had the stage measured the source and not the wrap, the cube's 12 triangles would stand
    // here.
    EXPECT_EQ(line.find(" wrap=1 cell=0.635 triangles=12 "), std::string::npos) << line;
    EXPECT_NE(line.find(" shells=1 volume="), std::string::npos) << line;

    MeshShape noise;
    // Two triangles sharing the edge from corner 0 to corner 1 make an open sheet of four
    // vertices, which encloses nothing.
    noise.positions = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}};
    noise.faces = {{0, 2, 1}, {0, 1, 3}};
    const QString sheet = dir.filePath(QStringLiteral("noise.stl"));
    ASSERT_TRUE(writeFile(sheet, binaryStl(MeshShapes::facetsOf(noise))));
    EXPECT_EQ(run({QStringLiteral("--wrap=50"), sheet}), 0) << err.str();
    line = out.str();
    EXPECT_NE(line.find(" wrap=0 cell="), std::string::npos) << line;
    // The counts are those of the source, so a refused wrap leaves the mesh in place, and the run
    // still ends with 0.
    EXPECT_NE(line.find(" triangles=2 vertices=4 shells=1 volume="), std::string::npos) << line;

    // The speed is one whole number from 1 to 100; a fraction or a second value is refused.
    for (const char *bad : {"--wrap", "--wrap=0", "--wrap=101", "--wrap=x", "--wrap=50,1", "--wrap=2.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({QString::fromLatin1(bad), cubeFile()}), 2);
    }
}

TEST_F(StlMeshBenchTest, SavedCubeReloadsAsTheSameTriangles)
{
    const QString cube = cubeFile();
    const QString saved = dir.filePath(QStringLiteral("saved.stl"));
    ASSERT_EQ(run({QStringLiteral("--save=") + saved, cube}), 0) << err.str();
    // Exact equality is possible because the corners pass from file to file as floats without
    // arithmetic on them.
    EXPECT_EQ(sortedTrianglesOfFile(saved), sortedTriangles(cubeFacets(10)));
    // Measuring the saved file as well checks what the triangles alone do not show: that they
    // still join into 8 vertices, 18 edges and one closed shell.
    EXPECT_EQ(withoutTimings(meshBenchLine(measureMeshFile(saved))),
              "file=" + saved.toStdString()
                  + " result=1 triangles=12 vertices=8 edges=18 shells=1 area=600.000 volume=1000.000");
}

TEST_F(StlMeshBenchTest, SavedVstlReloadsWithItsOwnEdgesAndShells)
{
    const QString cube = cubeFile();
    const QString saved = dir.filePath(QStringLiteral("saved.vstl"));
    ASSERT_EQ(run({QStringLiteral("--save=") + saved, cube}), 0) << err.str();
    const MeshBenchResult reloaded = measureMeshFile(saved);
    // The edges and shells on this line were read from the file, so they must agree with what was
    // built for the cube that was saved.
    EXPECT_EQ(withoutTimings(meshBenchLine(reloaded)),
              "file=" + saved.toStdString()
                  + " result=1 triangles=12 vertices=8 edges=18 shells=1 area=600.000 volume=1000.000");
    EXPECT_EQ(reloaded.buildMs, 0); // nothing is built: the file holds them
    EXPECT_EQ(sortedTrianglesOfFile(saved), sortedTriangles(cubeFacets(10)));
}

TEST_F(StlMeshBenchTest, SaveWritesTheMeshAfterTheLastStage)
{
    const QString cube = cubeFile();
    // The capital extension must be recognised both when the file is saved and when it is loaded
    // back.
    const QString saved = dir.filePath(QStringLiteral("SAVED.STL"));
    ASSERT_EQ(run({QStringLiteral("--stretch=2"), QStringLiteral("--drop=2"), QStringLiteral("--save=") + saved, cube}), 0)
        << err.str();
    // A 10 mm cube stretched by 2 has the facets of a 20 mm cube. Removing the first two records
    // matches --drop=2 because the drop goes by index and loading keeps the order of the file.
    std::vector<StlFacetRecord> expected = cubeFacets(20);
    expected.erase(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(sortedTrianglesOfFile(saved), sortedTriangles(expected));
}

TEST_F(StlMeshBenchTest, SavePartWritesTheLastPartAStageMade)
{
    const QString cube = cubeFile();
    const QString saved = dir.filePath(QStringLiteral("mesh.stl"));
    const QString part = dir.filePath(QStringLiteral("part.stl"));
    // Two stages make a part and the later one wins: the saved part has a side of 2 and not 3,
    // while the mesh itself stays the 10 mm cube.
    ASSERT_EQ(run({QStringLiteral("--twin=3"), QStringLiteral("--twin=2"), QStringLiteral("--save=") + saved,
                   QStringLiteral("--save-part=") + part, cube}),
              0)
        << err.str();
    EXPECT_EQ(sortedTrianglesOfFile(saved), sortedTriangles(cubeFacets(10)));
    EXPECT_EQ(sortedTrianglesOfFile(part), sortedTriangles(cubeFacets(2)));

    // The flag may stand before the stage that makes the part, since saving waits for the last
    // stage. Two files also switch the part's name to the numbered form.
    EXPECT_EQ(run({QStringLiteral("--save-part=") + part, QStringLiteral("--twin=2"), cube, cube}), 0) << err.str();
    EXPECT_EQ(sortedTrianglesOfFile(dir.filePath(QStringLiteral("part-2.stl"))), sortedTriangles(cubeFacets(2)));

    const QString none = dir.filePath(QStringLiteral("none.stl"));
    // Whether a part was made is known only after the stages have run, so this is a failed file
    // with exit code 1, not a refused command line, and nothing is written.
    EXPECT_EQ(run({QStringLiteral("--save-part=") + none, QStringLiteral("--stretch=2"), cube}), 1);
    EXPECT_NE(err.str().find("--save-part: no stage made a part"), std::string::npos) << err.str();
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(StlMeshBenchTest, SeveralFilesAreSavedUnderNumberedNames)
{
    const QString cube = cubeFile();
    const QString missing = dir.filePath(QStringLiteral("missing.stl"));
    const QString saved = dir.filePath(QStringLiteral("out.stl"));
    // The number is the file's place on the command line and not a count of successes, so the
    // missing second file leaves a gap between out-1 and out-3.
    EXPECT_EQ(run({QStringLiteral("--save=") + saved, cube, missing, cube}), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out-1.stl"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out-2.stl")))); // the file that did not load
    EXPECT_EQ(sortedTrianglesOfFile(dir.filePath(QStringLiteral("out-3.stl"))), sortedTriangles(cubeFacets(10)));
    // With several files the name as given is not used at all.
    EXPECT_FALSE(QFile::exists(saved));

    struct Case
    {
        const char *path;
        int number;
        const char *numbered;
    };
    // The number goes before the last extension. A dot in a folder's name or earlier in the file
    // name does not mislead it, and the case of the extension is kept.
    const Case cases[] = {{"out.stl", 1, "out-1.stl"}, {"/a.b/c.STL", 12, "/a.b/c-12.STL"}, {"x.y.ply", 3, "x.y-3.ply"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(numberedSavePath(QString::fromLatin1(c.path), c.number), QString::fromLatin1(c.numbered));
    }
}

TEST_F(StlMeshBenchTest, FailedStagesAndSavesAreErrors)
{
    const QString cube = cubeFile();
    const QString saved = dir.filePath(QStringLiteral("never.stl"));
    // The failure ends the work on its own file only: the second cube is still loaded and gets its
    // line, and the exit code is 1.
    EXPECT_EQ(run({QStringLiteral("--stretch=2"), QStringLiteral("--fail"), QStringLiteral("--drop=1"),
                   QStringLiteral("--save=") + saved, cube, cube}),
              1);
    // The line keeps the fields of the stage that succeeded; the failing stage adds neither a time
    // nor fields.
    const std::string line = "file=" + cube.toStdString()
                             + " result=1 triangles=12 vertices=8 edges=18 shells=1 area=600.000 volume=1000.000"
                               " stretch_ms=* size=20.000";
    EXPECT_EQ(linesWithoutTimings(out.str()), (std::vector<std::string>{line, line})); // the stages after it do not run
    EXPECT_NE(err.str().find(cube.toStdString() + ": --fail failed: no luck\n"), std::string::npos) << err.str();
    // After a failed stage the half-processed mesh is not saved.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never-1.stl"))));

    // A path that names a folder passes the check before the load and fails at the write.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.stl")));
    const QString taken = dir.filePath(QStringLiteral("taken.stl"));
    // The extension and the parent folder are both in order, so the command line is accepted and
    // the failure is one of writing: exit code 1, with the measured line still printed.
    EXPECT_EQ(run({QStringLiteral("--save=") + taken, cube}), 1);
    EXPECT_EQ(QString::fromStdString(out.str()).count(QStringLiteral("result=1 triangles=12")), 1);
    EXPECT_NE(err.str().find(cube.toStdString() + ": cannot write " + taken.toStdString() + "\n"), std::string::npos)
        << err.str();
}

TEST_F(StlMeshBenchTest, SlcIsRefusedForAMeshWithoutSliceLayers)
{
    // Built straight from records and not loaded from a file, so the mesh surely has no slice
    // layers.
    StlObject mesh;
    const std::vector<StlFacetRecord> facets = cubeFacets(10);
    std::vector<float *> records;
    // The loop variable must be a reference: the pointers lead into the facets vector, which has
    // to stay alive and unchanged until the load is done. A copy would be gone after each turn.
    for (const StlFacetRecord &facet : facets)
        records.push_back(const_cast<float *>(facet.data()));
    ASSERT_EQ(mesh.loadTriangles(records, true), 1);
    const QString path = dir.filePath(QStringLiteral("cube.slc"));
    // Saving reports failure by returning the message, which the test compares in full.
    EXPECT_EQ(saveMeshFile(mesh, path),
              "cannot save " + path.toStdString() + ": an SLC file holds slice layers, and this mesh has none");
    // The refusal must come before the file is created, or an empty one would be left behind.
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

// A field of the line as a number; NaN when the line has none.
static double stageField(const std::string &line, const char *name)
{
    // Unlike fieldOf this takes the first match from the start of the text, so the caller has to
    // cut off the load's fields, which share names such as "shells" and "volume".
    const QRegularExpression field(QStringLiteral(" %1=(-?[0-9.]+)").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = field.match(QString::fromStdString(line));
    return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

// Two 10 mm cubes offset by 5 mm on each axis become one closed shell of 1000 + 1000 - 125
// mm³ with nothing left crossing; a single cube goes through unchanged.
TEST_F(StlMeshBenchTest, UnionStageUnitesCrossingShells)
{
    const QString path = dir.filePath(QStringLiteral("cubes.stl"));
    std::vector<StlFacetRecord> facets = cubeFacets(10);
    // The second cube reaches from 5 to 15 on each axis and overlaps the first in a 5 mm cube,
    // whose 125 mm³ would count twice: 2000 - 125 = 1875.
    const std::vector<StlFacetRecord> second = cubeFacets(10, {5, 5, 5});
    facets.insert(facets.end(), second.begin(), second.end());
    ASSERT_TRUE(writeFile(path, binaryStl(facets)));
    ASSERT_EQ(run({QStringLiteral("--union"), path}), 0) << err.str();
    const std::string whole = linesWithoutTimings(out.str()).at(0);
    // Finding this text proves that the stage ran and united the shells, and its position marks
    // where the stage's own fields begin.
    const std::size_t stageAt = whole.find(" union_ms=* result=united triangles=");
    ASSERT_NE(stageAt, std::string::npos) << whole;
    // The stage's own fields, after the load's.
    const std::string line = whole.substr(stageAt);
    EXPECT_EQ(stageField(line, "border_edges"), 0) << line;
    EXPECT_EQ(stageField(line, "holes"), 0);
    EXPECT_EQ(stageField(line, "intersections"), 0);
    EXPECT_EQ(stageField(line, "shells"), 1);
    // The crossing adds new corners and cuts, so the volume gets a small margin, while the counts
    // above must be exactly right.
    EXPECT_NEAR(stageField(line, "volume"), 1875, 0.001);

    ASSERT_EQ(run({QStringLiteral("--union"), cubeFile()}), 0) << err.str();
    EXPECT_NE(linesWithoutTimings(out.str()).at(0).find(
                  " union_ms=* result=united triangles=12 border_edges=0 holes=0 intersections=0 shells=1 volume=1000.000"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(run({QStringLiteral("--union=1"), cubeFile()}), 2);
}

// A 4 mm square through the 10 mm cube along -z: the object keeps 840 mm³ and the part, cut
// off and saved, holds 160, both closed. A clockwise profile is turned for the cut, and one
// cutter serves every file of the run.
TEST_F(StlMeshBenchTest, ToothedCutStageCutsTheProfilesPrismOffTheCube)
{
    const QString cube = cubeFile();
    // The run names two files, so the parts are saved as inside-1.stl and inside-2.stl, not under
    // this name.
    const QString part = dir.filePath(QStringLiteral("inside.stl"));
    const std::string fields = " result=cut removed=";
    // The prism measures 4 · 4 · 10 = 160 mm³ within the cube, which leaves 1000 - 160 = 840.
    const std::string object = " object_border_edges=0 object_shells=1 object_volume=840.000 part_triangles=";
    const std::string partFigures = " part_border_edges=0 part_shells=1 part_volume=160.000";
    // The same square listed in opposite directions; both must give the same figures. Its points
    // lie at z = 20, above the cube's top at 10.
    for (const char *profile : {"3,3,20:7,3,20:7,7,20:3,7,20", "3,7,20:7,7,20:7,3,20:3,3,20"}) {
        SCOPED_TRACE(profile);
        ASSERT_EQ(run({QStringLiteral("--toothed-cut=0,0,-1,0:") + QString::fromLatin1(profile),
                       QStringLiteral("--save-part=") + part, cube, cube}),
                  0)
            << err.str();
        const std::string lines = out.str();
        // The line break in front makes the search skip the first line's own "file=" and find the
        // start of the second.
        const std::size_t second = lines.find("\nfile=");
        ASSERT_NE(second, std::string::npos) << lines;
        // Both lines are checked, because a cutter changed by its first use would show only on the
        // second file. The + 1 steps over the line break.
        for (const std::string &line : {lines.substr(0, second), lines.substr(second + 1)}) {
            EXPECT_NE(line.find(" toothed_cut_ms="), std::string::npos) << line;
            EXPECT_NE(line.find(fields), std::string::npos) << line;
            EXPECT_NE(line.find(object), std::string::npos) << line;
            EXPECT_NE(line.find(partFigures), std::string::npos) << line;
        }
        // Looks at the second file's part, loaded back from disk, so the figures do not rest on
        // the stage's own report.
        const std::string saved = withoutTimings(meshBenchLine(measureMeshFile(dir.filePath(QStringLiteral("inside-2.stl")))));
        EXPECT_NE(saved.find(" shells=1 "), std::string::npos) << saved;
        EXPECT_NE(saved.find(" volume=160.000"), std::string::npos) << saved;
    }
    // This square runs from -5 to 15 and holds the whole cube, so no cut line arises: the result
    // is "nothing" and the 12 triangles stay.
    ASSERT_EQ(run({QStringLiteral("--toothed-cut=0,0,-1,0:-5,-5,20:15,-5,20:15,15,20:-5,15,20"), cube}), 0);
    EXPECT_NE(out.str().find(" result=nothing removed=0 added=0 object_triangles=12 "), std::string::npos) << out.str();
    // A direction of zero length is well formed and passes the parser, so the cut itself refuses
    // it; the mesh is kept and the exit code is still 0.
    ASSERT_EQ(run({QStringLiteral("--toothed-cut=0,0,0,0:3,3,20:7,3,20:7,7,20"), cube}), 0);
    EXPECT_NE(out.str().find(" result=refused removed=0 added=0 object_triangles=12 "), std::string::npos) << out.str();
    // Refused as text: no value, no profile, fewer than three points, three numbers in place of
    // the leading four, a point with two coordinates, and values that are not finite numbers.
    for (const char *bad : {"--toothed-cut", "--toothed-cut=0,0,-1,0", "--toothed-cut=0,0,-1,0:3,3,20:7,3,20",
                            "--toothed-cut=0,0,-1:3,3,20:7,3,20:7,7,20", "--toothed-cut=0,0,-1,0:3,3:7,3,20:7,7,20",
                            "--toothed-cut=0,0,-1,x:3,3,20:7,3,20:7,7,20", "--toothed-cut=0,0,-1,0:3,3,20:7,3,20:7,7,nan"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({QString::fromLatin1(bad), cubeFile()}), 2);
    }
}
