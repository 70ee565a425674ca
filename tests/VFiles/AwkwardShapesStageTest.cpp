#include "MeshBenchRun.h"

#include "FixtureFiles.h"
#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "ScopedMemoryCheck.h"
#include "StlFixtureWriter.h"
#include "StlObject.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// Shapes that files from other programs bring, each loaded as the driver loads a file and
// put through one stage of the driver's own, with the consistency checker after it: a
// closed model must come out closed with the volume it should have, and an open one must
// show and fill its hole.

namespace {

// The enclosed volume from the first corner of the first face, as the load sums it.
double enclosedVolumeOf(const MeshShape &shape)
{
    const Point3d reference = shape.positions[std::size_t(shape.faces.front()[0])];
    double sum = 0;
    for (const auto &f : shape.faces) {
        const Point3d a = shape.positions[std::size_t(f[0])] - reference;
        const Point3d b = shape.positions[std::size_t(f[1])] - reference;
        const Point3d c = shape.positions[std::size_t(f[2])] - reference;
        sum += a.dot(b.cross(c));
    }
    return sum / 6;
}

// One mesh after a stage: what the checker says, its border edges and volume counted afresh.
struct StageMeshState
{
    std::string consistency;
    int borderEdges = -1;
    double volume = 0;
};

StageMeshState stageMeshStateOf(StlObject &mesh)
{
    StageMeshState state;
    state.consistency = checkMeshConsistency(mesh);
    state.borderEdges = mesh.collectBorderEdges();
    mesh.computeAreaAndVolume();
    state.volume = mesh.volume();
    return state;
}

// One file through one stage: the driver's result, and the mesh and the part it cut off
// as they were after the stage.
struct AwkwardStageRun
{
    MeshBenchResult result;
    StageMeshState mesh;
    StageMeshState part; // borderEdges -1: no part
    std::map<std::string, MeshBenchField::Value> fields;

    double number(const std::string &name) const
    {
        const auto found = fields.find(name);
        if (found == fields.end())
            return std::nan("");
        if (const auto *integer = std::get_if<std::int64_t>(&found->second))
            return double(*integer);
        if (const auto *decimal = std::get_if<double>(&found->second))
            return *decimal;
        return std::nan("");
    }
    std::string text(const std::string &name) const
    {
        const auto found = fields.find(name);
        const auto *value = found == fields.end() ? nullptr : std::get_if<std::string>(&found->second);
        return value ? *value : std::string();
    }
};

AwkwardStageRun runAwkwardStage(const QString &path, const QString &flag)
{
    AwkwardStageRun run;
    std::string error;
    const std::optional<MeshBenchCommand> command = parseMeshBenchCommand({flag, path}, meshBenchStages(), error);
    if (!command) {
        run.result.failure = "bad flag: " + error;
        return run;
    }
    run.result = measureMeshFile(path, command->steps, QString(), QString(),
                                 [&run](const std::string &, StlObject &mesh, StlObject *part) {
                                     run.mesh = stageMeshStateOf(mesh);
                                     if (part)
                                         run.part = stageMeshStateOf(*part);
                                 });
    if (!run.result.stages.empty())
        for (const MeshBenchField &field : run.result.stages.front().fields)
            run.fields.emplace(field.name, field.value);
    return run;
}

std::string stageFlagWith(const char *name, const std::vector<double> &values)
{
    std::string flag = std::string("--") + name + "=";
    for (std::size_t i = 0; i < values.size(); ++i)
        flag += (i ? "," : "") + std::to_string(values[i]);
    return flag;
}

struct AwkwardShape
{
    const char *name;
    MeshShape shape;
    int loadedBorderEdges;   // 0 for a model that loads closed
    int holes;               // the holes its border edges make
    int repairedBorderEdges; // left by --repair, which stitches but does not fill
    int filledBorderEdges;   // left by --fill-holes, which fills but does not stitch
    double volume;           // enclosed, once closed
    bool manifold;           // false: a wall inside makes the volume a figure without meaning
    const char *unionResult; // of the model and its moved copy
    std::size_t unionShells;
    double unionVolume; // 0: between one and two volumes
};

bool loadsClosed(const AwkwardShape &c) { return c.loadedBorderEdges == 0; }

// The shape's box, which sets the cut, the copy, the wall and the layers.
struct ShapeBox
{
    Point3d low, high;
    Point3d size() const { return high - low; }
};

ShapeBox shapeBoxOf(const MeshShape &shape)
{
    ShapeBox e{shape.positions.front(), shape.positions.front()};
    for (const Point3d &p : shape.positions) {
        e.low = {std::min(e.low.x, p.x), std::min(e.low.y, p.y), std::min(e.low.z, p.z)};
        e.high = {std::max(e.high.x, p.x), std::max(e.high.y, p.y), std::max(e.high.z, p.z)};
    }
    return e;
}

// Where the copy goes for the union: along no axis, so that no faces of the two lie in
// one plane.
Point3d unionCopyOffset(const ShapeBox &extent)
{
    const Point3d size = extent.size();
    return {0.5 * size.x, 0.3 * size.y, 0.2 * size.z};
}

void expectVolumeWithin(double actual, double expected, double relative)
{
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected) + 1e-15);
}

// The union of two spheres of radius r, d apart, from the volume of one: twice the sphere
// less their lens.
double sphereUnionVolume(double sphereVolume, double r, double d)
{
    const double pi = std::acos(-1.0);
    const double lens = pi * (4 * r + d) * (2 * r - d) * (2 * r - d) / 12;
    return sphereVolume * (2 - lens / (4 * pi * r * r * r / 3));
}

QString writeAwkwardShape(const QString &dir, const char *name, const MeshShape &shape)
{
    const QString path = dir + QLatin1Char('/') + QString::fromLatin1(name).replace(QLatin1Char(' '), QLatin1Char('-'))
                         + QStringLiteral(".stl");
    return writeFile(path, binaryStl(MeshShapes::facetsOf(shape))) ? path : QString();
}

void checkAwkwardStage(const AwkwardShape &c, const std::string &flag, const AwkwardStageRun &run)
{
    const bool closed = loadsClosed(c);
    if (flag == "--diagnose") {
        EXPECT_EQ(run.number("border_edges"), c.loadedBorderEdges);
        EXPECT_EQ(run.number("holes"), c.holes);
        EXPECT_EQ(run.number("untraceable_edges"), 0);
    } else if (flag == "--repair") {
        EXPECT_EQ(run.mesh.borderEdges, c.repairedBorderEdges);
        EXPECT_EQ(run.number("holes"), c.repairedBorderEdges > 0 ? c.holes : 0);
        EXPECT_EQ(run.number("untraceable_edges"), 0);
        if (c.repairedBorderEdges == 0 && c.manifold) {
            expectVolumeWithin(run.mesh.volume, c.volume, 1e-5);
        }
    } else if (flag == "--fill-holes") {
        EXPECT_EQ(run.mesh.borderEdges, c.filledBorderEdges);
        EXPECT_EQ(run.number("filled"), c.holes);
        if (c.filledBorderEdges == 0 && c.manifold) {
            expectVolumeWithin(run.mesh.volume, c.volume, 1e-5);
        }
    } else if (flag == "--union") {
        EXPECT_EQ(run.text("result"), c.unionResult);
        if (std::string(c.unionResult) == "refused") {
            // As loaded.
            EXPECT_EQ(run.mesh.borderEdges, 2 * c.loadedBorderEdges);
            expectVolumeWithin(run.mesh.volume, run.result.volume, 1e-6);
        } else {
            EXPECT_EQ(run.mesh.borderEdges, 0);
            EXPECT_EQ(run.number("shells"), c.unionShells);
            if (c.unionVolume > 0) {
                expectVolumeWithin(run.mesh.volume, c.unionVolume, 2e-3);
            } else {
                EXPECT_GE(run.mesh.volume, c.volume);
                EXPECT_LE(run.mesh.volume, 2 * c.volume * (1 + 1e-5));
            }
        }
    } else if (closed) {
        // The stages that edit the surface: closed stays closed.
        EXPECT_EQ(run.mesh.borderEdges, 0);
        EXPECT_LE(run.part.borderEdges, 0); // -1 without a part
        if (flag == "--reduce=50" && c.manifold) {
            expectVolumeWithin(run.mesh.volume, c.volume, 0.05);
        } else if (flag.rfind("--cut", 0) == 0) {
            EXPECT_EQ(run.text("result"), "cut");
            if (c.manifold) {
                expectVolumeWithin(run.mesh.volume + run.part.volume, c.volume, 1e-3);
            }
        } else if (flag.rfind("--hollow", 0) == 0 && c.manifold) {
            EXPECT_LE(run.mesh.volume, c.volume * (1 + 1e-5));
            EXPECT_GT(run.mesh.volume, 0);
        } else if (flag.rfind("--slice", 0) == 0) {
            EXPECT_GT(run.number("layers"), 0);
            EXPECT_EQ(run.number("open"), c.manifold ? 0 : run.number("open"));
        }
    }
}

// The stages in the order a user would run them; the load alone first.
constexpr int AwkwardStageCount = 9;

std::string awkwardStageFlag(int stage, const ShapeBox &box)
{
    switch (stage) {
    case 1:
        return "--diagnose";
    case 2:
        return "--repair";
    case 3:
        return "--fill-holes";
    case 4:
        return "--reduce=50";
    case 5:
        // Below the middle, clear of the faces and corners that boxes have there.
        return stageFlagWith("cut", {0, 0, box.low.z + 0.4 * box.size().z, 0, 0, 1});
    case 6:
        return "--union";
    case 7:
        return stageFlagWith("hollow", {box.size().x / 20}) + ",0"; // the coarsest grid
    case 8:
        return stageFlagWith("slice", {box.size().z / 10});
    default:
        return std::string();
    }
}

void checkAwkwardLoad(const AwkwardShape &c, const QString &path)
{
    const MeshBenchResult loaded = measureMeshFile(path);
    ASSERT_EQ(loaded.loadResult, 1);
    EXPECT_EQ(loaded.triangles, c.shape.faces.size());
    EXPECT_EQ(loaded.failure, "");
    if (loadsClosed(c) && c.manifold) {
        expectVolumeWithin(loaded.volume, c.volume, 1e-5);
    }
}

// The union runs on the shape with its moved copy, every other stage on the shape.
void checkAwkwardStageRun(const AwkwardShape &c, int stage, const QString &dir)
{
    const ShapeBox box = shapeBoxOf(c.shape);
    const std::string flag = awkwardStageFlag(stage, box);
    MeshShape input = c.shape;
    if (flag == "--union")
        MeshShapes::append(input, MeshShapes::moved(c.shape, unionCopyOffset(box)));
    const QString path = writeAwkwardShape(dir, c.name, input);
    ASSERT_FALSE(path.isEmpty());
    if (flag.empty()) {
        checkAwkwardLoad(c, path);
        return;
    }
    SCOPED_TRACE(flag);
    const AwkwardStageRun run = runAwkwardStage(path, QString::fromStdString(flag));
    ASSERT_EQ(run.result.failure, "");
    ASSERT_EQ(run.result.stages.size(), 1u);
    EXPECT_EQ(run.mesh.consistency, "");
    EXPECT_EQ(run.part.consistency, "");
    checkAwkwardStage(c, flag, run);
}

// The shapes, each put through every stage.
std::vector<AwkwardShape> awkwardShapes()
{
    // The small zig-zag sphere's poles lie 0.02 degrees from the axis: the strips' end
    // triangles have areas far under 3e-8 mm².
    const MeshShape zigZag = MeshShapes::zigZagPoleSphere(20, 50, 100, 0.02);
    const double zigZagCopyDistance = std::sqrt(unionCopyOffset(shapeBoxOf(zigZag)).squaredLength());
    // The seam's sides lie 1e-6 apart along y. Corners that close weld only where the sort
    // by x, y and z brings them together, here at the equator alone: two slits, which the
    // repair stitches.
    const MeshShape seamed = MeshShapes::seamedSphere(10, 12, 24, -1, 11, 1e-6);
    const MeshShape tetrahedron = MeshShapes::sliverTetrahedron();
    return {
        {"zig-zag sphere", zigZag, 0, 0, 0, 0, enclosedVolumeOf(zigZag), true, "united", 1,
         sphereUnionVolume(enclosedVolumeOf(zigZag), 20, zigZagCopyDistance)},
        // Thinner than the copy's offset in y: the two do not cross.
        {"sliver tetrahedron", tetrahedron, 0, 0, 0, 0, enclosedVolumeOf(tetrahedron), true, "united", 2, 0},
        // A slit 1e-6 wide has nothing to fill.
        {"seam 1e-6 wide", seamed, 24, 2, 0, 24, enclosedVolumeOf(seamed), true, "refused", 2, 0},
        // The flipped triangle lies on the rim; the rim's plane holds the reference corner,
        // so the open shape's volume is that of the filled one.
        {"hemisphere with a flipped rim triangle", MeshShapes::hemisphere(true), 12, 1, 12, 0,
         enclosedVolumeOf(MeshShapes::hemisphere(false)), true, "refused", 2, 0},
        {"cube with an open pyramid", MeshShapes::cubeWithOpenPyramid(), 3, 1, 3, 0, 1 + 1.0 / 3, true, "refused", 2,
         0},
        {"walled box", MeshShapes::walledBox(), 0, 0, 0, 0, 0, false, "refused", 6, 0},
    };
}

// gtest names the shape in a failure's parameters.
void PrintTo(const AwkwardShape &c, std::ostream *out) { *out << c.name; }

class AwkwardShapesStageTest : public testing::TestWithParam<std::tuple<AwkwardShape, int>>
{
};

} // namespace

TEST_P(AwkwardShapesStageTest, ClosedModelsStayClosed)
{
    ScopedMemoryCheck memory([](std::uint64_t) { return true; });
    QTemporaryDir dir;
    checkAwkwardStageRun(std::get<0>(GetParam()), std::get<1>(GetParam()), dir.path());
}

// "zigzagsphere_load", "zigzagsphere_diagnose", "zigzagsphere_cut" …
INSTANTIATE_TEST_SUITE_P(Shapes, AwkwardShapesStageTest,
                         testing::Combine(testing::ValuesIn(awkwardShapes()), testing::Range(0, AwkwardStageCount)),
                         [](const testing::TestParamInfo<std::tuple<AwkwardShape, int>> &info) {
                             const std::string flag = awkwardStageFlag(std::get<1>(info.param), ShapeBox{});
                             std::string name;
                             for (const char *c = std::get<0>(info.param).name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             name += '_';
                             if (flag.empty())
                                 return name + "load";
                             for (std::size_t k = 2; k < flag.size() && flag[k] != '='; ++k)
                                 if (std::isalnum(static_cast<unsigned char>(flag[k])))
                                     name += flag[k];
                             return name;
                         });
