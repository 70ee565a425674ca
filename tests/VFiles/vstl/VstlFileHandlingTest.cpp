/*
 * Checks that a mesh written as VSTL comes back as it was and that damaged data is refused. The
 * round-trip tests build a mesh, reduce it to a summary of what the format keeps, save it, load
 * the bytes into an empty object and compare the two summaries. Most damaged files come instead
 * from a byte builder whose defaults make a valid one-triangle file, cut or changed for each case.
 * The log and the switch between one thread and the cores outlast a single test, so the log is
 * restarted around each one and the switch is set back after use.
 */
#include "VstlFileHandling.h"

#include "FileHandlingFactory.h"
#include "ParallelLoop.h"
#include "MeshConsistency.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VStdFile.h"
#include "VZipFile.h"

#include "FixtureFiles.h"
#include "MemoryStream.h"
#include "MeshShapes.h"
#include "MeshTestSupport.h"
#include "SmallParallelBlocks.h"
#include "TestLog.h"
#include "ZipEntries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Corners = std::array<int, 3>;
using Position = std::array<float, 3>;

struct ShellSummary
{
    bool reversed = false;
    bool open = false;
    bool mainMisoriented = false;
    float area = 0;
    float volume = 0;
    std::vector<Corners> main;
    std::vector<Corners> second;

    // Areas and volumes are compared exactly, not within a tolerance: both sides are floats by
    // then, and the file stores such floats.
    bool operator==(const ShellSummary &o) const
    {
        return reversed == o.reversed && open == o.open && mainMisoriented == o.mainMisoriented && area == o.area
               && volume == o.volume && main == o.main && second == o.second;
    }
};

// What a VSTL file keeps of a mesh: vertex positions as floats, shells with their flags and
// measures as floats and their valid triangles by vertex index, and the valid edges with
// their kinds.
struct MeshSummary
{
    std::vector<Position> vertices;
    std::vector<ShellSummary> shells;
    std::vector<std::pair<int, int>> edges;
    // Runs parallel to edges: entry i is the kind of edge i.
    std::vector<EdgeKind> edgeKinds;
};

// A triangle deleted from the mesh can still stand in a shell's list, so it is filtered out here.
// The others keep the order of the list, which the comparison depends on.
std::vector<Corners> validCorners(const StlObject &o, const StlShell::TriangleList &list)
{
    std::vector<Corners> corners;
    for (const StlTriangle *t : list)
        if (o.isValidTriangle(t))
            corners.push_back({t->vertex(0)->index(), t->vertex(1)->index(), t->vertex(2)->index()});
    return corners;
}

MeshSummary summaryOf(const StlObject &o)
{
    MeshSummary s;
    // Vertices are taken whether a triangle uses them or not, because triangles and edges name
    // them by their place in this list.
    for (const StlVertex *v : o.vertices())
        s.vertices.push_back({float(v->x), float(v->y), float(v->z)});
    for (const StlShell *shell : o.shells())
        s.shells.push_back({shell->isReversed(), shell->isOpen(), shell->mainMisoriented(), float(shell->area()),
                            float(shell->volume()), validCorners(o, shell->triangles()),
                            validCorners(o, shell->invertedTriangles())});
    // Invalid edges are passed over, so the place of an edge in the summary can be lower than its
    // index in the mesh.
    for (std::uint32_t i = 0; i < o.edgeCount(); ++i) {
        const StlEdge *e = o.edgeArray()[i];
        if (!o.isValidEdge(e))
            continue;
        s.edges.emplace_back(e->vertex(0)->index(), e->vertex(1)->index());
        s.edgeKinds.push_back(e->kind());
    }
    return s;
}

// A mesh as the program holds it after an import: vertices, triangles, edges with their
// creases, shells.
std::unique_ptr<StlObject> meshOf(const MeshShape &shape)
{
    auto o = std::make_unique<StlObject>();
    // The order matters: edges are made from the triangles, and the sharp ones are picked among
    // those edges.
    MeshShapes::addShape(*o, shape);
    connectEdges(*o);
    o->collectSharpEdges(20);
    o->buildShells(false);
    o->updateBoundingBox(true);
    return o;
}

// Three shells: a cube with one triangle wound the wrong way (so its second list is not
// empty) around a cavity, and an open cube beside it; coordinates that floats cannot hold.
MeshShape threeShells()
{
    MeshShape shape = MeshShapes::nestedCubes(0.3, 0.1, true);
    // Swapping two corners turns the winding of this one triangle around while its place in space
    // stays the same.
    std::swap(shape.faces[3][1], shape.faces[3][2]);
    MeshShape open = MeshShapes::cubeWithHole(1);
    // Neither 0.1 nor 0.7 has an exact binary value, so narrowing these coordinates to floats
    // changes them.
    for (Point3d &p : open.positions)
        p = Point3d(p.x * 0.1 + 0.7, p.y * 0.1, p.z * 0.1);
    MeshShapes::append(shape, open);
    return shape;
}

// VSTL bytes written by hand, for the damaged files: by default one triangle over three
// vertices in one shell, with its three edges. A count left at -1 is the size of its list.
struct TinyVstl
{
    std::uint32_t declaredTriangles = 1;
    std::array<float, 6> box = {0, 0, 0, 1, 1, 0};
    std::vector<Position> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // 64 bits wide, so that -1 can mean unset beside the full range of the 32-bit counts in the
    // file.
    std::int64_t vertexCount = -1;
    std::int64_t shellCount = -1; // -1: one
    std::vector<std::array<std::uint32_t, 3>> main = {{0, 1, 2}};
    std::int64_t mainCount = -1;
    // No records are written for this list, so a value above 0 promises triangles that are not
    // there.
    std::int64_t secondCount = -1; // the second list is empty
    std::vector<std::array<std::uint32_t, 2>> edges = {{0, 1}, {1, 2}, {2, 0}};
    std::int64_t edgeCount = -1;

    // Writes the parts in file order. The default file has the triangle count at 256, the box at
    // 260, the vertex count at 284, vertices at 288, the shell count at 324, the shell at 328, its
    // main count at 339, the triangle at 343, the second count at 355, the edge count at 359,
    // edges at 363 and its end at 387. The cut lengths in the tests below go by these offsets, so
    // a change here moves them.
    QByteArray bytes() const
    {
        QByteArray b(VstlFileHandling::HeaderSize, '\0');
        const auto put = [&b](const void *data, int n) { b.append(static_cast<const char *>(data), n); };
        // A negative value gives the list's own size; anything else is stored as it is, even when
        // the list is shorter. That is how a count can claim more than the bytes hold.
        const auto count = [&put](std::int64_t stored, std::size_t size) {
            const auto n = static_cast<std::uint32_t>(stored < 0 ? std::int64_t(size) : stored);
            put(&n, 4);
        };
        put(&declaredTriangles, 4);
        put(box.data(), 24);
        count(vertexCount, vertices.size());
        for (const Position &p : vertices)
            put(p.data(), 12);
        count(shellCount, 1);
        // The middle flag marks the shell as open, which fits a lone triangle. The first measure
        // is its area, half of 1 × 1.
        const char flags[3] = {0, 1, 0};
        const float measures[2] = {0.5f, 0};
        put(flags, 3);
        put(measures, 8);
        count(mainCount, main.size());
        for (const auto &t : main)
            put(t.data(), 12);
        count(secondCount, 0);
        count(edgeCount, edges.size());
        for (const auto &e : edges)
            put(e.data(), 8);
        return b;
    }
};

class VstlFileHandlingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Lines left by an earlier test would upset the count of errors.
        TestLog::restart();
    }
    void TearDown() override { TestLog::restart(); }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QString fileWith(const QByteArray &bytes)
    {
        // The counter is raised before use and shared with saved, so each file in a test gets a
        // name of its own and none is overwritten.
        const QString p = dir.filePath(QStringLiteral("f%1.vstl").arg(++files));
        EXPECT_TRUE(writeFile(p, bytes));
        return p;
    }

    QByteArray saved(StlObject &o)
    {
        const QString p = dir.filePath(QStringLiteral("saved%1.vstl").arg(++files));
        VstlFileHandling writer(p, &o);
        // EXPECT and not ASSERT, since ASSERT works only in functions that return nothing.
        EXPECT_EQ(writer.saveBinaryFile(), 1) << TestLog::text().toStdString();
        return readFile(p);
    }

    std::unique_ptr<VZipFile> zipEntryWith(const QByteArray &bytes) { return zips.entryWith(bytes, dir.path()); }

    // Declared before zips and so destroyed after it: the folder still exists while zips is taken
    // down.
    QTemporaryDir dir;
    int files = 0;
    ZipEntries zips;
};

// Compares a loaded mesh with the summary of its source. The summaries show the stored items one
// by one; the totals further down show that the object's own counters and sums were set up to
// match them.
void expectRestored(const StlObject &loaded, const MeshSummary &written)
{
    const MeshSummary back = summaryOf(loaded);
    EXPECT_EQ(back.vertices, written.vertices);
    // The loop below indexes both lists, so unequal lengths end the comparison here. ASSERT leaves
    // this function only; the test that called it goes on.
    ASSERT_EQ(back.shells.size(), written.shells.size());
    for (std::size_t i = 0; i < back.shells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(back.shells[i] == written.shells[i]);
        // No deleted triangle may come back, so the shell's count is the sum of its two valid
        // lists.
        EXPECT_EQ(loaded.shells()[i]->triangleCount(), written.shells[i].main.size() + written.shells[i].second.size());
    }
    EXPECT_EQ(back.edges, written.edges);
    EXPECT_EQ(back.edgeKinds, written.edgeKinds);
    EXPECT_EQ(loaded.edgeCount(), written.edges.size()); // nothing else came back
    double area = 0;
    double volume = 0;
    std::size_t triangles = 0;
    for (const ShellSummary &s : written.shells) {
        // The sums use the narrowed floats of the summary, as these are what the file hands to the
        // loaded mesh.
        area += s.area;
        // A shell's figure is three times the volume it encloses, so the sum is divided by 3
        // below.
        volume += s.volume;
        triangles += s.main.size() + s.second.size();
    }
    EXPECT_EQ(loaded.triangleCount(), triangles);
    // Equal total and live counts show that no deleted triangle takes up a place in the loaded
    // mesh.
    EXPECT_EQ(loaded.liveTriangleCount(), triangles);
    EXPECT_DOUBLE_EQ(loaded.area(), area);
    EXPECT_DOUBLE_EQ(loaded.volume(), volume / 3); // the enclosed volume, not the shells' figure
    EXPECT_TRUE(loaded.isShellsChecked());
    EXPECT_TRUE(loaded.isNormalsChecked());
    EXPECT_EQ(checkMeshConsistency(loaded), "");
}

TEST_F(VstlFileHandlingTest, SavedMeshComesBackAsItWasWritten)
{
    const auto o = meshOf(threeShells());
    ASSERT_EQ(o->shells().size(), 3u);
    const MeshSummary written = summaryOf(*o);
    // Without a filled second list the test would pass while leaving that part of the shell record
    // untried.
    ASSERT_TRUE(std::any_of(written.shells.begin(), written.shells.end(),
                            [](const ShellSummary &s) { return !s.second.empty(); }));

    StlObject loaded;
    VstlFileHandling reader(fileWith(saved(*o)), &loaded);
    ASSERT_EQ(reader.load(), 1) << TestLog::text().toStdString();
    expectRestored(loaded, written);
    // Positions are narrowed to floats, and the box comes back as stored.
    for (std::size_t i = 0; i < loaded.vertices().size(); ++i)
        EXPECT_EQ(loaded.vertices()[i]->x, double(float(o->vertices()[i]->x)));
    EXPECT_EQ(loaded.boundingBoxMax()->x, double(float(o->boundingBoxMax()->x)));
    // Shows that narrowing did change a value; with coordinates that are exact in a float, the
    // checks above would prove nothing about it.
    EXPECT_NE(o->vertices()[1]->x, loaded.vertices()[1]->x);
    // The second list holds the other orientation class, so turning it around works.
    for (const StlShell *shell : loaded.shells())
        for (const StlTriangle *t : shell->invertedTriangles())
            EXPECT_FALSE(shell->isMainClass(t));
}

TEST_F(VstlFileHandlingTest, DeletedTrianglesAndRetiredEdgesAreLeftOut)
{
    const auto o = meshOf(threeShells());
    // Two neighbours of the cavity: the edge between them is left with no triangle.
    StlTriangle *first = o->shells()[1]->triangles()[0];
    StlEdge *between = first->edge(0);
    // Looked up before the removals, as the edge has lost both its triangles afterwards.
    StlTriangle *neighbour = between->otherTriangle(first);
    o->removeTriangle(first, true);
    o->removeTriangle(neighbour, true);
    // Makes sure that there is a retired edge for the writer to leave out.
    ASSERT_TRUE(between->isRetired());
    // Taken after the removals, so the two triangles and their edge are missing from it;
    // expectRestored then asks the loaded counts to match these shorter lists.
    const MeshSummary written = summaryOf(*o);

    StlObject loaded;
    VstlFileHandling reader(fileWith(saved(*o)), &loaded);
    ASSERT_EQ(reader.load(), 1) << TestLog::text().toStdString();
    expectRestored(loaded, written);
    EXPECT_EQ(loaded.liveTriangleCount(), o->liveTriangleCount());
}

TEST_F(VstlFileHandlingTest, LoadOnTheCoresMatchesTheLoadOnOneThread)
{
    // Loops of 1024 items go on the cores: vertices, triangles and edges of this sphere are
    // each made and linked there in several blocks.
    const SmallParallelBlocks smallBlocks(1024);
    const auto o = meshOf(MeshShapes::sphere({}, 10, 40, 80));
    const MeshSummary written = summaryOf(*o);
    const QString p = fileWith(saved(*o));
    // One file is loaded both ways and held against the same summary, so the two loads have to
    // agree with each other as well.
    for (const bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "one thread" : "cores");
        Parallel::forceSerial(serial);
        StlObject loaded;
        VstlFileHandling reader(p, &loaded);
        const int result = reader.load();
        // Set back before the ASSERT, which leaves the test on failure and would otherwise keep
        // later tests on one thread.
        Parallel::forceSerial(false);
        ASSERT_EQ(result, 1) << TestLog::text().toStdString();
        expectRestored(loaded, written);
        for (std::uint32_t i = 0; i < loaded.triangleCount(); ++i) {
            const StlTriangle *t = loaded.triangleAt(i);
            // Edge k of a triangle joins corner k to the next one, and edge 2 joins corner 2 to
            // corner 0. The summary does not show these places, so they are checked here.
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(t->edge(k), t->edgeBetween(t->vertex(k), t->vertex((k + 1) % 3))) << i;
        }
    }
}

TEST_F(VstlFileHandlingTest, WriterOnTheCoresLeavesOutWhatOneThreadLeavesOut)
{
    // Loops of 1024 items go on the cores, so the valid triangles and edges of this sphere
    // are picked there: deleted triangles scattered over every block must leave the file a
    // pass on one thread leaves.
    const SmallParallelBlocks smallBlocks(1024);
    const auto o = meshOf(MeshShapes::sphere({}, 10, 40, 80));
    std::vector<StlTriangle *> doomed;
    // One triangle in 97 goes, so a run of 1024 loses ten or eleven.
    for (std::uint32_t i = 0; i < o->triangleCount(); i += 97)
        doomed.push_back(o->triangleAt(i));
    // Removed in a second pass, so the walk by index above runs over an unchanged mesh.
    for (StlTriangle *t : doomed)
        o->removeTriangle(t, true);
    ASSERT_EQ(checkMeshConsistency(*o), "");
    const MeshSummary written = summaryOf(*o);
    Parallel::forceSerial(true);
    const QByteArray serial = saved(*o);
    Parallel::forceSerial(false);
    // Compared with == inside EXPECT_TRUE, so a difference does not print both files.
    EXPECT_TRUE(saved(*o) == serial);

    StlObject loaded;
    VstlFileHandling reader(fileWith(serial), &loaded);
    ASSERT_EQ(reader.load(), 1) << TestLog::text().toStdString();
    EXPECT_EQ(loaded.triangleCount(), o->liveTriangleCount());
    expectRestored(loaded, written);
}

TEST_F(VstlFileHandlingTest, LongVertexListIsWrittenWholeAndInOrder)
{
    // Vertices enough to be narrowed for the file in several rounds, most of them used by no
    // triangle, which the file keeps all the same, at their places in the list.
    const auto o = meshOf(threeShells());
    const std::size_t used = o->vertices().size();
    std::vector<StlVertex *> loose;
    // i + 1 keeps the first z from dividing by zero. The formulas give each loose vertex a
    // position of its own, so a swapped or shifted stretch would show in the comparison below.
    for (int i = 0; i < 400000; ++i)
        loose.push_back(new StlVertex(Point3d(i * 1e-3, -i * 0.1, 1.0 / (i + 1))));
    // The loose vertices go in behind those the mesh already has, as the count below shows, so the
    // indexes held by its triangles stay right.
    o->setVertices(loose);
    Parallel::forceSerial(true);
    const QByteArray serial = saved(*o);
    Parallel::forceSerial(false);
    const QByteArray bytes = saved(*o);
    EXPECT_TRUE(bytes == serial);

    // The six floats of the box, 24 bytes, lie between the bytes read for the estimate and the
    // vertex count.
    const int vertexCountAt = VstlFileHandling::EstimateBytes + 24;
    std::uint32_t vertexCount = 0;
    std::memcpy(&vertexCount, bytes.constData() + vertexCountAt, 4);
    ASSERT_EQ(vertexCount, used + loose.size());
    // Checked before the copies below, which would read past the end of a file that is too short.
    ASSERT_GT(bytes.size(), vertexCountAt + 4 + 12 * int(vertexCount));
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const StlVertex *v = o->vertices()[i];
        Position stored;
        std::memcpy(stored.data(), bytes.constData() + vertexCountAt + 4 + 12 * i, 12);
        ASSERT_EQ(stored, (Position{float(v->x), float(v->y), float(v->z)})) << i;
    }

    // The triangles and edges that follow name the vertices as before.
    StlObject loaded;
    VstlFileHandling reader(fileWith(bytes), &loaded);
    ASSERT_EQ(reader.load(), 1) << TestLog::text().toStdString();
    expectRestored(loaded, summaryOf(*o));
}

TEST_F(VstlFileHandlingTest, FirstBadIndexOfALargeListIsTheOneLogged)
{
    // The indices are tested on the cores, block by block: the record logged is the first
    // bad one in the file, whichever block finds a bad one first.
    const auto o = meshOf(MeshShapes::sphere({}, 10, 200, 400));
    const QByteArray good = saved(*o);
    // Reads a 32-bit word of the intact file. The offsets that follow build on each other, as the
    // place of each list depends on the lengths of those before it.
    const auto word = [&](int offset) {
        std::uint32_t w = 0;
        std::memcpy(&w, good.constData() + offset, 4);
        return w;
    };
    const std::uint32_t vertexCount = word(284);
    ASSERT_EQ(word(288 + 12 * int(vertexCount)), 1u); // one shell
    // The shell count takes 4 bytes; three flags and two floats, 11 bytes, come before the size of
    // the main list.
    const int mainCount = 288 + 12 * int(vertexCount) + 4 + 11;
    const int mainTriangles = mainCount + 4;
    const int secondCount = mainTriangles + 12 * int(word(mainCount));
    const int edgeCount = secondCount + 4 + 12 * int(word(secondCount));
    const int edges = edgeCount + 4;
    // The records damaged below have to exist, or the new values would land in some other part of
    // the file.
    ASSERT_GT(word(mainCount), 90000u);
    ASSERT_GT(word(edgeCount), 200000u);

    struct Case
    {
        const char *name;
        std::vector<std::pair<int, std::uint32_t>> words; // offset, new value
        const char *logged;
    };
    // The offsets pick single indexes: a triangle takes 12 bytes and a corner 4, so + 4 is the
    // second corner. vertexCount is the lowest index out of range. Both cases spoil a later record
    // too, triangle 90000 or edge 200000, and that edge fails for another reason, naming vertex 7
    // twice; the log must still name triangle 70001 and edge 150000.
    const Case cases[] = {
        {"two bad triangles",
         {{mainTriangles + 12 * 90000 + 4, vertexCount}, {mainTriangles + 12 * 70001, vertexCount + 5}},
         "shell 0, main list, triangle 70001: vertex index"},
        {"two bad edges", {{edges + 8 * 200000, 7}, {edges + 8 * 200000 + 4, 7}, {edges + 8 * 150000 + 4, vertexCount}},
         "edge 150000: vertex index"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        for (const auto &w : c.words)
            std::memcpy(bytes.data() + w.first, &w.second, 4);
        const QString p = fileWith(bytes);
        for (const bool serial : {true, false}) {
            SCOPED_TRACE(serial ? "one thread" : "cores");
            TestLog::restart();
            Parallel::forceSerial(serial);
            StlObject loaded;
            VstlFileHandling reader(p, &loaded);
            const int result = reader.load();
            Parallel::forceSerial(false);
            EXPECT_EQ(result, 0);
            const QByteArray log = TestLog::text();
            // Two records are bad, but the second must not add a line of its own.
            EXPECT_EQ(TestLog::linesWith("ERROR"), 1) << log.toStdString();
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        }
    }
}

TEST_F(VstlFileHandlingTest, ShellFlagsComeBackExactlyAsStored)
{
    // Reversing a shell flips its orientation flag; the stored flag holds all the same.
    const auto o = meshOf(threeShells());
    StlShell *shell = o->shells()[0];
    shell->setReversed(true);
    // Comes after setReversed, which alters this flag; the other way round the value would not
    // stay false.
    shell->setMainMisoriented(false);
    StlObject loaded;
    VstlFileHandling reader(fileWith(saved(*o)), &loaded);
    ASSERT_EQ(reader.load(), 1);
    EXPECT_TRUE(loaded.shells()[0]->isReversed());
    EXPECT_FALSE(loaded.shells()[0]->mainMisoriented());
    expectRestored(loaded, summaryOf(*o));
}

TEST_F(VstlFileHandlingTest, ZipEntryRoundTrip)
{
    const auto o = meshOf(threeShells());
    const QByteArray bytes = saved(*o);
    // The stream writer gives the bytes of the path writer.
    const QString streamed = path("streamed.vstl");
    {
        // The inner block ends the life of the stream before the bytes are read back and compared.
        VStdFile file(streamed, VStdFile::WriteBinary);
        VstlFileHandling writer(QString(), o.get());
        ASSERT_EQ(writer.saveToStream(&file), 1);
    }
    EXPECT_EQ(readFile(streamed), bytes);

    const auto entry = zipEntryWith(bytes);
    StlObject loaded;
    VstlFileHandling reader(QStringLiteral("object.vstl"), &loaded);
    // 330 bytes are reckoned per triangle, which makes 10,890 for the 33 triangles of this mesh.
    EXPECT_EQ(reader.estimateMemory(entry.get()), 330 * std::int64_t(o->countShellTriangles()));
    entry->close(); // as the project reader does after the estimate
    // The estimate has already taken bytes from the entry. Opened again, it starts from the
    // beginning, which the load needs because it reads on from where the stream stands.
    ASSERT_TRUE(entry->open());
    ASSERT_EQ(reader.loadFromStream(entry.get()), 1) << TestLog::text().toStdString();
    expectRestored(loaded, summaryOf(*o));
}

TEST_F(VstlFileHandlingTest, HeaderCountFeedsOnlyTheEstimate)
{
    const auto o = meshOf(threeShells());
    QByteArray bytes = saved(*o);
    const std::uint32_t count = 5; // the file holds 33 triangles
    // Four bytes replace four, so nothing behind them moves.
    bytes.replace(VstlFileHandling::HeaderSize, 4, reinterpret_cast<const char *>(&count), 4);
    StlObject loaded;
    VstlFileHandling reader(fileWith(bytes), &loaded);
    // The estimate takes the header's word as long as the file is large enough for that many
    // triangles, so it gives 1650 although loading builds 33.
    EXPECT_EQ(reader.estimateMemory(), 5 * 330);
    ASSERT_EQ(reader.load(), 1);
    expectRestored(loaded, summaryOf(*o));
}

TEST_F(VstlFileHandlingTest, EstimateIsCappedByTheBytesThatFollow)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::int64_t expected;
    };
    TinyVstl tiny;
    tiny.declaredTriangles = 4000000000u;
    const QByteArray huge = tiny.bytes(); // 127 bytes after the count: 10 triangles at most
    // A triangle takes 12 bytes in its list, so the bytes behind the count limit how many there
    // can be: 127 / 12 gives 10, and the estimate is 3300. A file that ends at the count or within
    // it gives 0.
    const Case cases[] = {
        {"the count as stored", TinyVstl().bytes(), 330},
        {"a count the file cannot hold", huge, 330 * ((huge.size() - 260) / 12)},
        {"only the header and the count", huge.left(260), 0},
        {"cut within the count", huge.left(258), 0},
        {"an empty file", QByteArray(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Neither handler has a mesh object, since an estimate needs the bytes alone.
        VstlFileHandling byPath(fileWith(c.bytes), nullptr);
        EXPECT_EQ(byPath.estimateMemory(), c.expected);
        MemoryStream stream(c.bytes);
        VstlFileHandling byStream;
        EXPECT_EQ(byStream.estimateMemory(&stream), c.expected);
    }
    VstlFileHandling missing(path("missing.vstl"), nullptr);
    EXPECT_EQ(missing.estimateMemory(), 0);
}

TEST_F(VstlFileHandlingTest, DamagedFilesFailWithOneErrorLine)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *logged;
    };
    // Applies one change to a fresh default file and returns its bytes, so the cases do not affect
    // each other.
    const auto tiny = [](auto change) {
        TinyVstl t;
        change(t);
        return t.bytes();
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const QByteArray good = TinyVstl().bytes(); // offsets: vertices 288, shell 328, edges 359
    // Counts are weighed against the bytes that follow. Three vertices need 36 bytes where the cut
    // at 305 leaves 17; four shells need at least 4 × 19 = 76 where 59 follow; three triangles in
    // the second list need 36 where 28 follow. Edges {0, 1} and {1, 0} are one pair, so the order
    // of the ends does not matter. Without the last edge, corners 2 and 0 of the triangle have
    // none between them.
    const Case cases[] = {
        {"an empty file", QByteArray(), "ERROR: no data"},
        {"cut within the header", good.left(200), "ends within its header"},
        {"cut within the box", good.left(270), "ends within its header"},
        {"no vertex count", good.left(284), "ends before the count of vertices"},
        {"cut within the second vertex", good.left(305), "cannot hold the 3 vertices"},
        {"more vertices than bytes", tiny([](TinyVstl &t) { t.vertexCount = 4000000000; }),
         "cannot hold the 4000000000 vertices"},
        {"a vertex that is not finite", tiny([&](TinyVstl &t) { t.vertices[1][2] = nan; }),
         "vertex 1 is not a finite point"},
        {"an infinite vertex", tiny([&](TinyVstl &t) { t.vertices[2][0] = -inf; }), "vertex 2 is not a finite point"},
        {"a box that is not finite", tiny([&](TinyVstl &t) { t.box[4] = nan; }), "bounding box"},
        {"more shells than bytes", tiny([](TinyVstl &t) { t.shellCount = 4; }), "cannot hold the 4 shells"},
        {"cut within a shell record", good.left(333), "cannot hold the 1 shells"},
        {"more triangles than bytes", tiny([](TinyVstl &t) { t.mainCount = 400000000; }),
         "cannot hold the 400000000 shell 0, main list, triangles"},
        {"cut inside a triangle list", good.left(350), "cannot hold the 1 shell 0, main list, triangles"},
        {"a second list beyond the bytes", tiny([](TinyVstl &t) { t.secondCount = 3; }),
         "cannot hold the 3 shell 0, second list, triangles"},
        {"a triangle naming vertex V", tiny([](TinyVstl &t) { t.main[0] = {0, 1, 3}; }),
         "shell 0, main list, triangle 0: vertex index 3 is not below the vertex count 3"},
        {"a huge triangle index", tiny([](TinyVstl &t) { t.main[0] = {4294967295u, 1, 2}; }),
         "vertex index 4294967295 is not below"},
        {"a triangle naming a vertex twice", tiny([](TinyVstl &t) { t.main[0] = {0, 2, 2}; }),
         "shell 0, main list, triangle 0 names vertex 2 twice"},
        {"no edge count", good.left(359), "ends before the count of edges"},
        {"more edges than bytes", tiny([](TinyVstl &t) { t.edgeCount = 4; }), "cannot hold the 4 edges"},
        {"cut within the last edge", good.left(good.size() - 3), "cannot hold the 3 edges"},
        {"an edge naming vertex V", tiny([](TinyVstl &t) { t.edges[1] = {2, 3}; }),
         "edge 1: vertex index 3 is not below the vertex count 3"},
        {"an edge naming a vertex twice", tiny([](TinyVstl &t) { t.edges[0] = {1, 1}; }), "edge 0 names vertex 1 twice"},
        {"an edge given twice", tiny([](TinyVstl &t) { t.edges.push_back({1, 0}); }),
         "repeats the vertex pair of another edge"},
        {"a triangle without its edges", tiny([](TinyVstl &t) { t.edges.pop_back(); }), "triangle 0 lacks an edge"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways in have to give the same result and the same message for the same bytes.
        for (const bool zipped : {false, true}) {
            SCOPED_TRACE(zipped ? "zip entry" : "file");
            TestLog::restart();
            StlObject loaded;
            VstlFileHandling reader(QStringLiteral("object.vstl"), &loaded);
            if (zipped) {
                const auto entry = zipEntryWith(c.bytes);
                EXPECT_EQ(reader.loadFromStream(entry.get()), 0);
            } else {
                // The handler was made with a name that is no file of this test, so the path is
                // set to the one just written before load runs.
                reader._filePath = fileWith(c.bytes);
                EXPECT_EQ(reader.load(), 0);
            }
            const QByteArray log = TestLog::text();
            EXPECT_EQ(TestLog::linesWith("ERROR"), 1) << log.toStdString();
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        }
    }
}

// A stream whose data ends before the size it states, as a damaged zip entry's may.
class ShortStream : public MemoryStream
{
public:
    ShortStream(const QByteArray &bytes, std::int64_t stated) : MemoryStream(bytes), m_stated(stated) {}
    // Overstating the size lets the checks of counts against it pass, so it is the reading itself
    // that meets the end.
    std::int64_t size() override { return m_stated; }

private:
    std::int64_t m_stated;
};

TEST_F(VstlFileHandlingTest, DataEndingBeforeItsStatedSizeFails)
{
    struct Case
    {
        int cut;
        const char *logged;
    };
    const QByteArray good = TinyVstl().bytes();
    // The stated size is that of the whole file, so the same cuts get other messages than above.
    // 305 leaves 17 bytes of vertices, one whole vertex and 5 bytes of the second; 357 leaves two
    // of the four bytes of a count; the last leaves five of the eight bytes of the third edge.
    // These messages count records from 1, while those about bad indexes count from 0.
    const Case cases[] = {
        {270, "ends within its header"},
        {305, "ends within vertex 2 of 3"},
        {333, "ends within shell 1 of 1"},
        {350, "ends within shell 0, main list, triangle 1 of 1"},
        {357, "ends before the count of shell 0, second list, triangles"},
        {good.size() - 3, "ends within edge 3 of 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cut);
        TestLog::restart();
        ShortStream stream(good.left(c.cut), good.size());
        StlObject loaded;
        VstlFileHandling reader(QString(), &loaded);
        EXPECT_EQ(reader.loadFromStream(&stream), 0);
        const QByteArray log = TestLog::text();
        EXPECT_EQ(TestLog::linesWith("ERROR"), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
    }
}

TEST_F(VstlFileHandlingTest, TinyFileLoadsWithItsBorderEdges)
{
    // The damaged files above differ from this one in one place each.
    StlObject loaded;
    VstlFileHandling reader(fileWith(TinyVstl().bytes()), &loaded);
    ASSERT_EQ(reader.load(), 1) << TestLog::text().toStdString();
    EXPECT_EQ(loaded.triangleCount(), 1u);
    ASSERT_EQ(loaded.edgeCount(), 3u);
    // With a single triangle, no edge has a second one beside it, so all three are borders.
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(loaded.edgeArray()[i]->kind(), EdgeKind::Border);
    EXPECT_EQ(loaded.borderEdges().size(), 3u);
    EXPECT_TRUE(loaded.shells()[0]->isOpen());
    // Half of 1 × 1; the stored measure and the corners agree on it.
    EXPECT_FLOAT_EQ(loaded.area(), 0.5f);
    EXPECT_EQ(checkMeshConsistency(loaded), "");
}

// Vertices and a shell but no triangle, as the writer saves a mesh whose triangles are all
// deleted: an empty first list is read without naming an element of the empty corner list.
TEST_F(VstlFileHandlingTest, AShellWithoutTrianglesLoads)
{
    TinyVstl tiny;
    tiny.declaredTriangles = 0;
    tiny.main.clear();
    // The edges go with the triangle, as they would otherwise belong to none.
    tiny.edges.clear();
    StlObject loaded;
    VstlFileHandling reader(fileWith(tiny.bytes()), &loaded);
    ASSERT_EQ(reader.load(), 1) << TestLog::text().toStdString();
    EXPECT_EQ(loaded.triangleCount(), 0u);
    EXPECT_EQ(loaded.vertices().size(), 3u);
    ASSERT_EQ(loaded.shells().size(), 1u);
    EXPECT_EQ(checkMeshConsistency(loaded), "");
}

TEST_F(VstlFileHandlingTest, AnEdgeOfNoTriangleComesBackRetired)
{
    TinyVstl tiny;
    // Vertex 3 exists but belongs to no triangle, so the edge from 0 to 3 passes the index checks
    // and still has nothing to border.
    tiny.vertices.push_back({5, 5, 5});
    tiny.edges.push_back({0, 3});
    StlObject loaded;
    VstlFileHandling reader(fileWith(tiny.bytes()), &loaded);
    ASSERT_EQ(reader.load(), 1) << TestLog::text().toStdString();
    // The fourth edge keeps its place in the list and is marked, not dropped.
    ASSERT_EQ(loaded.edgeCount(), 4u);
    EXPECT_TRUE(loaded.edgeArray()[3]->isRetired());
    EXPECT_EQ(checkMeshConsistency(loaded), "");
}

TEST_F(VstlFileHandlingTest, StreamsAtTheirEndAndBadTargetsFail)
{
    const QByteArray good = TinyVstl().bytes();
    MemoryStream stream(good);
    QByteArray all(good.size(), '\0');
    // Reading the whole buffer moves the stream to its end. The load starts from there and does
    // not go back, so it finds no data although the bytes are good.
    ASSERT_TRUE(stream.read(all.data(), all.size()));
    StlObject loaded;
    VstlFileHandling reader(QString(), &loaded);
    EXPECT_EQ(reader.loadFromStream(&stream), 0);
    EXPECT_TRUE(TestLog::text().contains("ERROR: no data: the stream is at its end"));
    EXPECT_EQ(reader.loadFromStream(nullptr), 0);

    VstlFileHandling missing(path("missing.vstl"), &loaded);
    EXPECT_EQ(missing.load(), 0);
    // Without a mesh object there is nothing to fill and nothing to save, so both directions
    // answer 0 even with a good file.
    VstlFileHandling unbound(fileWith(good), nullptr);
    EXPECT_EQ(unbound.load(), 0);
    EXPECT_EQ(unbound.saveBinaryFile(), 0);
    const auto cube = meshOf(MeshShapes::cube());
    // The path is that of a folder, which cannot be written as a file.
    VstlFileHandling intoFolder(dir.path(), cube.get());
    EXPECT_EQ(intoFolder.saveBinaryFile(), 0);
    EXPECT_EQ(intoFolder.saveAsciiFile(), 0);
    EXPECT_EQ(intoFolder.loadAsciiFile(), 0);
}

TEST_F(VstlFileHandlingTest, FactoryMakesTheVstlHandler)
{
    const std::unique_ptr<FileHandling> byType(FileHandlingFactory::createByType(FileHandling::VstlType));
    // dynamic_cast gives null for an object of an unrelated handler class, so this shows which one
    // the factory picked.
    ASSERT_NE(dynamic_cast<VstlFileHandling *>(byType.get()), nullptr);
    EXPECT_EQ(byType->_fileType, FileHandling::VstlType);
    EXPECT_EQ(byType->_fileSize, 0);
    // Unlike the STL handler, this one has no splitting record, so code that works with handlers
    // in general has to test for null before using it.
    EXPECT_EQ(byType->splittingFile(), nullptr);
    EXPECT_FALSE(byType->canSplit());

    const auto o = meshOf(MeshShapes::cube(2));
    const QString p = fileWith(saved(*o));
    StlObject loaded;
    const std::unique_ptr<FileHandling> byPath(FileHandlingFactory::create(p, &loaded));
    ASSERT_NE(dynamic_cast<VstlFileHandling *>(byPath.get()), nullptr);
    // A cube has 12 triangles, two on each side, which makes 3960.
    EXPECT_EQ(byPath->estimateMemory(), 12 * 330);
    ASSERT_EQ(byPath->load(), 1);
    EXPECT_EQ(loaded.liveTriangleCount(), 12u);
    // With an edge length of 2, six sides of 4 give 24, and 2 × 2 × 2 gives 8.
    EXPECT_DOUBLE_EQ(loaded.area(), 24);
    EXPECT_DOUBLE_EQ(loaded.volume(), 8); // as the cube's triangles give it
}

} // namespace
