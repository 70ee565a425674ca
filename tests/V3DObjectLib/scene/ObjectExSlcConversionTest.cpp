#include "SceneFixtures.h"
#include "SliceFixtures.h"

#include "FixtureFiles.h"
#include "MeshConsistency.h"
#include "ProgressRecorder.h"
#include "CapturedLog.h"
#include "ScopedMemoryCheck.h"
#include "SlcFileHandling.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// The 10 mm cube standing at z = 3.
std::unique_ptr<SceneTestObject> cubeAtThree()
{
    return importedObject(MeshShapes::cube(10, {1, 2, 3}));
}

std::unique_ptr<SceneTestObject> slicedCubeAtThree(double thickness)
{
    std::unique_ptr<SceneTestObject> cube = cubeAtThree();
    EXPECT_TRUE(cube->convert2Slc(thickness));
    return cube;
}

// The file read back by the program's SLC reader into a new object.
std::unique_ptr<ObjectEx> readBack(const QString &path)
{
    auto object = std::make_unique<ObjectEx>();
    SlcFileHandling reader(path, object.get());
    EXPECT_EQ(reader.load(), 1) << path.toStdString();
    return object;
}

float floatAt(const QByteArray &bytes, int offset)
{
    float value = 0;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

// The end of an SLC file: the top z and the count 0xFFFFFFFF.
void expectEndMark(const QByteArray &bytes, float top)
{
    ASSERT_GT(bytes.size(), 8);
    EXPECT_EQ(floatAt(bytes, bytes.size() - 8), top);
    EXPECT_EQ(bytes.right(4), QByteArray(4, char(0xFF)));
}

// Names in the folder, the hidden temporaries included.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// While it lives, no file of this process may grow past a few hundred bytes: a disk that is
// full after the first block.
class FullDisk
{
public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_before;
        small.rlim_cur = 300;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};

const QByteArray OldImage("an older file that must survive a failed export");

MemoryCheck grantingFirst(int granted, std::atomic<int> &asked)
{
    return [granted, &asked](std::uint64_t) { return asked.fetch_add(1) < granted; };
}

} // namespace

// An export over an existing file leaves the new image alone in it: the header first, the
// layers, the end mark with the part's top last; the program's reader reads it back. The
// mesh is cut at zmin + k · t up to its top, a slice object writes its own layers.
TEST(ObjectExSlcConversion, ExportReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("part.slc"));
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<ObjectEx>()> make;
        std::size_t layers;
        float top;
    };
    const Case cases[] = {
        {"a mesh", [] { return cubeAtThree(); }, 21, 13.0f},
        {"slice layers", [] { return slicedCubeAtThree(0.5); }, 20, 12.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(path, OldImage + OldImage));
        const std::unique_ptr<ObjectEx> object = c.make();
        ASSERT_TRUE(object->convert2SlcLayers(path, 0.5));
        const QByteArray bytes = readFile(path);
        EXPECT_TRUE(bytes.startsWith("-SLCVER 2.0\n-UNIT MM\n-TYPE PART\n")) << bytes.left(40).toStdString();
        EXPECT_FALSE(bytes.contains(OldImage));
        expectEndMark(bytes, c.top);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("part.slc")});

        const std::unique_ptr<ObjectEx> read = readBack(path);
        ASSERT_TRUE(read->hasSliceStack());
        const SliceStack &stack = *read->sliceStack();
        ASSERT_EQ(stack.layers.size(), c.layers);
        for (std::size_t k = 0; k < c.layers; ++k)
            EXPECT_EQ(stack.layers[k]->z, float(3 + 0.5 * double(k)));
        EXPECT_EQ(stack.layers[3]->contours.size(), 1u);
        ASSERT_EQ(stack.samples.size(), 1u);
        EXPECT_EQ(stack.samples[0]->minZ, 3.0f);
    }
}

// Heights are counted from the bottom, never summed in single precision: far up, where a
// thin layer is below the float step, the layers still come out in their number.
TEST(ObjectExSlcConversion, DirectExportCountsItsHeights)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tall.slc"));
    struct Case
    {
        const char *name;
        double bottom;
        double height;
        double thickness;
        std::size_t layers;
    };
    const Case cases[] = {
        {"a millimetre in thousandths", 100, 1, 0.001, 1001},
        // The top, 4096.1 in single precision, lies 0.098 layers above layer 1000.
        {"a step below the float step", 4096, 0.1, 0.0001, 1001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<SceneTestObject> block =
            importedObject(MeshShapes::box({0, 0, c.bottom}, {1, 1, c.bottom + c.height}));
        ASSERT_TRUE(block->writeSlcFromMesh(path, c.thickness));
        const std::unique_ptr<ObjectEx> read = readBack(path);
        ASSERT_TRUE(read->hasSliceStack());
        const SliceStack &stack = *read->sliceStack();
        ASSERT_EQ(stack.layers.size(), c.layers);
        for (std::size_t k = 0; k < c.layers; k += c.layers / 10)
            EXPECT_EQ(stack.layers[k]->z, float(c.bottom + double(k) * c.thickness));
        expectEndMark(readFile(path), float(c.bottom + c.height));
    }
}

// An export that cannot be written answers false, leaves no temporary and keeps an older
// file, from a mesh and from slice layers alike.
TEST(ObjectExSlcConversion, FailedExportsKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("plain.txt")), "a file, not a folder"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.slc")));
    const QString existing = dir.filePath(QStringLiteral("old.slc"));
    struct Case
    {
        const char *name;
        QString path;
        bool fullDisk;
    };
    const Case cases[] = {
        {"a missing folder", dir.filePath(QStringLiteral("missing/part.slc")), false},
        {"a folder that is a file", dir.filePath(QStringLiteral("plain.txt/part.slc")), false},
        {"a folder at the path", dir.filePath(QStringLiteral("folder.slc")), false},
        {"a full disk", existing, true},
    };
    const std::function<std::unique_ptr<ObjectEx>()> objects[] = {[] { return cubeAtThree(); },
                                                                 [] { return slicedCubeAtThree(0.5); }};
    for (const auto &make : objects) {
        const std::unique_ptr<ObjectEx> object = make();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (object->hasSliceStack() ? ", slice layers" : ", a mesh"));
            ASSERT_TRUE(writeFile(existing, OldImage));
            const QStringList before = entriesOf(folder);
            CapturedLog log;
            {
                std::unique_ptr<FullDisk> full = c.fullDisk ? std::make_unique<FullDisk>() : nullptr;
                EXPECT_FALSE(object->convert2SlcLayers(c.path, 0.5));
            }
            EXPECT_EQ(log.linesWith("failed"), 1);
            EXPECT_EQ(entriesOf(folder), before);
            EXPECT_TRUE(entriesOf(dir.filePath(QStringLiteral("folder.slc"))).isEmpty());
            EXPECT_EQ(readFile(existing), OldImage);
        }
    }
}

// What the direct writer refuses, it refuses before any file is made.
TEST(ObjectExSlcConversion, DirectExportRefusesWhatCannotBeSliced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("part.slc"));
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<ObjectEx>()> make;
        double thickness;
    };
    const Case cases[] = {
        {"no thickness", [] { return cubeAtThree(); }, 0},
        {"a thickness that is no number", [] { return cubeAtThree(); }, std::numeric_limits<double>::quiet_NaN()},
        {"ten million layers", [] { return cubeAtThree(); }, 1e-6},
        {"a flat mesh", [] { return importedObject(MeshShapes::grid(3)); }, 0.1},
        {"no mesh", [] { return std::make_unique<ObjectEx>(); }, 0.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ObjectEx> object = c.make();
        EXPECT_FALSE(object->writeSlcFromMesh(path, c.thickness));
        EXPECT_TRUE(entriesOf(dir.path()).isEmpty());
    }
}

// A stack of five layers is too little to mesh; one of six meshes, and the object holds
// triangles instead of layers.
TEST(ObjectExSlcConversion, MeshingNeedsSixLayers)
{
    const ScopedMemoryCheck plenty([](std::uint64_t) { return true; });
    struct Case
    {
        int layers;
        int result;
        int tooFewLines;
    };
    const Case cases[] = {{5, 2, 1}, {6, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layers);
        SceneTestObject object;
        object.setSliceStack(squareStack(c.layers, 2, 0.5f, 0, 0, 4, 2).release());
        object.updateBoundingBox(true);
        CapturedLog log;
        EXPECT_EQ(object.convertSlcToMesh(0.25), c.result);
        EXPECT_EQ(log.linesWith("Not enough layers to create triangle mesh!"), c.tooFewLines);
        EXPECT_EQ(object.StlObject::hasSliceStack(), c.result != 1);
        EXPECT_EQ(object.triangleCount() > 0, c.result == 1);
    }
}

// A triangle size no mesh can have gives 0 and keeps the layers; so does an object without
// any.
TEST(ObjectExSlcConversion, MeshingRefusesBadTriangleSizes)
{
    const ScopedMemoryCheck plenty([](std::uint64_t) { return true; });
    for (double size : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(size);
        SceneTestObject object;
        object.setSliceStack(squareStack(8, 2, 0.5f, 0, 0, 4, 2).release());
        EXPECT_EQ(object.convertSlcToMesh(size), 0);
        EXPECT_TRUE(object.StlObject::hasSliceStack());
        EXPECT_EQ(object.triangleCount(), 0u);
    }
    EXPECT_EQ(SceneTestObject().convertSlcToMesh(0.25), 0);
}

// The logged meshing leaves a ready mesh object with edges and shells, the layers freed and
// their contours' index buffers waiting for the drawing to delete them.
TEST(ObjectExSlcConversion, LoggedMeshingMakesAReadyMeshObject)
{
    const ScopedMemoryCheck plenty([](std::uint64_t) { return true; });
    SceneTestObject object;
    object.setSliceStack(squareStack(8, 2, 0.5f, 0, 0, 4, 2).release());
    object.updateBoundingBox(true);
    std::vector<std::uint32_t> buffers;
    for (SliceLayer *layer : object.sliceStack()->layers) {
        buffers.push_back(100 + std::uint32_t(buffers.size()));
        layer->contours[0]->indexBuffer = buffers.back();
    }
    object.sliceStack()->layers[2]->contours[0]->indexBuffer = 0;
    buffers.erase(buffers.begin() + 2);

    ASSERT_FALSE(object.hasOctree());
    ProgressRecorder progress;
    CapturedLog log;
    EXPECT_EQ(object.convertSlcToMeshLogged(0.25), 1);
    EXPECT_TRUE(object.isMeshReady());
    EXPECT_FALSE(object.StlObject::hasSliceStack());
    EXPECT_EQ(object.queuedGlDeletions(), buffers);
    EXPECT_GT(object.edgeCount(), 0u);
    EXPECT_EQ(object.shells().size(), 1u);
    EXPECT_EQ(checkMeshConsistency(object), "");
    EXPECT_GT(object.volume(), 0);
    EXPECT_NEAR(object.boundingBoxMin()->x, 0, 0.5);
    EXPECT_NEAR(object.boundingBoxMax()->x, 4, 0.5);
    EXPECT_EQ(log.linesWith("Object name: "), 1);
    EXPECT_EQ(log.linesWith("Size of triangle: "), 1);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back().value, -1);
    EXPECT_EQ(progress.reports.back().task, 47u);
    // Task 6 builds the octree of the new triangles once edges and shells stand.
    object.waitForCalcThreads();
    EXPECT_TRUE(object.hasOctree());
    EXPECT_EQ(checkMeshConsistency(object), "");

    // Without layers there is nothing to do.
    const std::uint32_t triangles = object.triangleCount();
    EXPECT_EQ(object.convertSlcToMeshLogged(0.25), 1);
    EXPECT_EQ(object.triangleCount(), triangles);
}

// A meshing that the memory check cuts short keeps both the triangles made and the layers;
// keeping the part makes it a mesh object, as a full meshing would.
TEST(ObjectExSlcConversion, CutShortMeshingCanKeepWhatItBuilt)
{
    std::atomic<int> asked{0};
    const ScopedMemoryCheck threeLayers(grantingFirst(4, asked));
    SceneTestObject object;
    object.setSliceStack(squareStack(10, 2, 0.5f, 0, 0, 4, 2).release());
    object.updateBoundingBox(true);
    object.sliceStack()->layers[0]->contours[0]->indexBuffer = 7;
    CapturedLog log;
    EXPECT_EQ(object.convertSlcToMesh(0.25), -1);
    EXPECT_EQ(log.linesWith("Not enough memory to continue creating triangle mesh!"), 1);
    EXPECT_TRUE(object.StlObject::hasSliceStack());
    const std::uint32_t made = object.triangleCount();
    EXPECT_GT(made, 0u);

    object.collectLayerContours();
    EXPECT_FALSE(object.StlObject::hasSliceStack());
    EXPECT_EQ(object.triangleCount(), made);
    EXPECT_EQ(object.queuedGlDeletions(), std::vector<std::uint32_t>{7});
}
