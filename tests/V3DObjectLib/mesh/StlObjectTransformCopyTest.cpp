#include "IntersectionRecord.h"
#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "ParallelLoop.h"
#include "ProgressRecorder.h"
#include "ShellEditFixtures.h"
#include "SmallParallelBlocks.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

class CopyObject : public StlObject
{
public:
    using StlObject::m_centre;
    using StlObject::m_shells;
    std::wstring nameW() const override { return L"part"; }
};

// Two unit cubes apart, one shell each, triangle 2 marked and triangle 7 soft-deleted.
void buildTwoCubes(CopyObject &o)
{
    buildFromCorners(o, join(cubeCorners(), cubeCorners({3, 0, 0})));
    o.triangleAt(2)->setMarked(true);
    o.removeTriangle(o.triangleAt(7), true);
}

int positionOf(const std::deque<StlShell *> &shells, const StlShell *shell)
{
    const auto it = std::find(shells.begin(), shells.end(), shell);
    return it == shells.end() ? -1 : static_cast<int>(it - shells.begin());
}

// Runs the copies on one thread when serial, else on the cores.
void copyOnOneThreadOrTheCores(bool serial, const std::function<void()> &copies)
{
    Parallel::forceSerial(serial);
    copies();
    Parallel::forceSerial(false);
}

} // namespace

TEST(StlObjectCopy, CopyToKeepsEveryTriangleInItsPlace)
{
    CopyObject source, copy;
    buildTwoCubes(source);
    ASSERT_EQ(source.shells().size(), 2u);
    EXPECT_EQ(source.copyTo(copy, true), 0);

    ASSERT_EQ(copy.triangleCount(), source.triangleCount());
    EXPECT_EQ(copy.liveTriangleCount(), source.liveTriangleCount());
    EXPECT_EQ(copy.vertexCount(), source.vertexCount());
    EXPECT_EQ(copy.area(), source.area());
    EXPECT_EQ(copy.volume(), source.volume());
    for (std::size_t i = 0; i < source.vertices().size(); ++i)
        EXPECT_EQ(copy.vertices()[i]->position(), source.vertices()[i]->position());
    for (std::uint32_t i = 0; i < source.triangleCount(); ++i) {
        SCOPED_TRACE("triangle " + std::to_string(i));
        const StlTriangle *s = source.triangleAt(i), *c = copy.triangleAt(i);
        EXPECT_NE(s, c);
        EXPECT_EQ(c->index(), static_cast<int>(i));
        EXPECT_EQ(c->isDeleted(), s->isDeleted());
        EXPECT_EQ(c->isMarked(), s->isMarked());
        EXPECT_EQ(*c->normal(), *s->normal());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c->vertex(k)->index(), s->vertex(k)->index());
        if (!s->isDeleted()) {
            EXPECT_EQ(positionOf(copy.shells(), c->shell()), positionOf(source.shells(), s->shell()));
        }
    }
    for (std::size_t k = 0; k < source.shells().size(); ++k) {
        EXPECT_EQ(copy.shells()[k]->object(), &copy);
        EXPECT_EQ(copy.shells()[k]->triangleCount(), source.shells()[k]->triangleCount());
        EXPECT_EQ(copy.shells()[k]->markedCount(), source.shells()[k]->markedCount());
    }
    // Edges are the caller's, as the duplicate command builds them.
    EXPECT_EQ(copy.edgeCount(), 0u);
    copy.buildEdges(false);
    EXPECT_EQ(checkMeshConsistency(copy), "");
    EXPECT_EQ(checkMeshConsistency(source), "");
}

// Each vertex's triangles, by position in the triangle array.
std::vector<std::vector<int>> cornerLists(const StlObject &o)
{
    std::vector<std::vector<int>> lists;
    for (const StlVertex *v : o.vertices()) {
        lists.emplace_back();
        for (std::uint32_t k = 0; k < v->triangleCount(); ++k)
            lists.back().push_back(v->triangleAt(k)->index());
    }
    return lists;
}

// The copy and the mirrored copy of source, on the cores and on one thread: each vertex
// must list its clones as one pass over the positions lists them; then finish readies the
// copy for the consistency checker.
void expectCornersListedInPositionOrder(const CopyObject &source, const std::function<void(CopyObject &)> &finish)
{
    std::vector<std::vector<int>> expected(source.vertexCount());
    for (std::uint32_t i = 0; i < source.triangleCount(); ++i)
        for (int k = 0; k < 3; ++k)
            expected[std::size_t(source.triangleAt(i)->vertex(k)->index())].push_back(int(i));

    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "one thread" : "on the cores");
        CopyObject copy, mirrored;
        copyOnOneThreadOrTheCores(serial, [&] {
            source.copyTo(copy, true);
            source.mirroredCopyTo(mirrored, 0, 0);
        });
        for (CopyObject *o : {&copy, &mirrored}) {
            EXPECT_EQ(cornerLists(*o), expected);
            finish(*o);
            EXPECT_EQ(checkMeshConsistency(*o), "");
        }
    }
}

// A mesh of dozens of blocks under a lowered threshold: the vertices list their clones as
// one pass over the positions lists them, on the cores as on one thread, deleted triangles
// included.
TEST(StlObjectCopy, CopiesOnTheCoresListCornersInPositionOrder)
{
    const SmallParallelBlocks smallBlocks;
    CopyObject source;
    MeshShapes::addShape(source, MeshShapes::sphere({0, 0, 0}, 10, 20, 40));
    connectEdges(source);
    source.buildShells(false);
    ASSERT_GT(source.triangleCount(), 1000u);
    for (std::uint32_t i = 0; i < source.triangleCount(); i += 97)
        source.removeTriangle(source.triangleAt(i), true);
    expectCornersListedInPositionOrder(source, [&](CopyObject &copy) {
        ASSERT_EQ(copy.shells().size(), 1u);
        EXPECT_EQ(copy.shells()[0]->triangleCount(), source.shells()[0]->triangleCount());
        copy.buildEdges(false);
    });
}

// A second, turned-over layer of the sphere's triangles in reverse order at the end of the
// array: each of its corners names a vertex first named in an earlier block of the cores,
// and must still be listed in position order.
TEST(StlObjectCopy, CornersOfVerticesFirstNamedLongBeforeAreListedInPositionOrder)
{
    const SmallParallelBlocks smallBlocks;
    CopyObject source;
    MeshShapes::addShape(source, MeshShapes::sphere({0, 0, 0}, 10, 20, 40));
    const std::uint32_t layer = source.triangleCount();
    for (std::uint32_t i = layer; i-- > 0;) {
        const StlTriangle *t = source.triangleAt(i);
        source.appendTriangle(new StlTriangle(nullptr, t->vertex(0), t->vertex(2), t->vertex(1)));
    }
    connectEdges(source);
    source.buildShells(false);
    // The layers' repeated triangles go as the edges are built; the shells follow.
    expectCornersListedInPositionOrder(source, [](CopyObject &copy) {
        copy.buildEdges(false);
        copy.buildShells(false);
    });
    EXPECT_EQ(checkMeshConsistency(source), "");
}

// Each shell's two lists, by position in the triangle array.
std::vector<std::vector<int>> shellLists(const StlObject &o)
{
    std::vector<std::vector<int>> lists;
    for (const StlShell *shell : o.shells())
        for (const StlShell::TriangleList *list : {&shell->triangles(), &shell->invertedTriangles()}) {
            lists.emplace_back();
            for (const StlTriangle *t : *list)
                lists.back().push_back(t->index());
        }
    return lists;
}

// Meshes of many blocks under a lowered threshold, some of their triangles turned over (the
// inverted lists), some deleted, and a vertex no triangle uses: two spheres, which the
// cores file from a table per shell, and so many small cubes that filing them one by one
// pays more.
// The shells' lists must hold what filing each live triangle in order one by one gives,
// and every vertex must keep its index and position, wherever its record now lies.
TEST(StlObjectCopy, CopiesOnTheCoresFileTheShellsAsOneByOne)
{
    const SmallParallelBlocks smallBlocks;
    struct Case
    {
        const char *name;
        std::function<void(CopyObject &)> addShapes;
        std::size_t shells;
        std::size_t turnedShells; // at least this many with an inverted list
    };
    const Case cases[] = {
        {"two spheres",
         [](CopyObject &o) {
             MeshShapes::addShape(o, MeshShapes::sphere({0, 0, 0}, 10, 20, 40));
             MeshShapes::addShape(o, MeshShapes::sphere({30, 0, 0}, 5, 14, 28));
         },
         2, 2},
        {"many cubes",
         [](CopyObject &o) {
             for (int k = 0; k < 200; ++k)
                 MeshShapes::addShape(o, MeshShapes::cube(1, {3.0 * (k % 20), 3.0 * (k / 20), 0}));
         },
         200, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CopyObject source;
        c.addShapes(source);
        for (std::uint32_t i = 0; i < source.triangleCount(); i += 41)
            source.triangleAt(i)->reverseWinding();
        source.addVertex(new StlVertex(100, 100, 100));
        connectEdges(source);
        source.buildShells(false);
        ASSERT_EQ(source.shells().size(), c.shells);
        for (std::uint32_t i = 0; i < source.triangleCount(); i += 97)
            source.removeTriangle(source.triangleAt(i), true);

        CopyObject oneByOne;
        source.copyTo(oneByOne, true);
        for (StlShell *shell : oneByOne.m_shells) {
            shell->triangles().clear();
            shell->invertedTriangles().clear();
            shell->setTriangleCount(0);
        }
        for (std::uint32_t i = 0; i < oneByOne.triangleCount(); ++i)
            if (StlTriangle *t = oneByOne.triangleAt(i); !t->isDeleted())
                t->shell()->addTriangle(t, false);
        const std::vector<std::vector<int>> expected = shellLists(oneByOne);
        ASSERT_EQ(expected.size(), 2 * c.shells);
        std::size_t turned = 0;
        for (std::size_t k = 1; k < expected.size(); k += 2)
            turned += expected[k].empty() ? 0 : 1;
        ASSERT_GE(turned, c.turnedShells);
        oneByOne.buildEdges(false);
        EXPECT_EQ(checkMeshConsistency(oneByOne), "");

        for (const bool serial : {false, true}) {
            SCOPED_TRACE(serial ? "one thread" : "on the cores");
            CopyObject copy;
            copyOnOneThreadOrTheCores(serial, [&] { source.copyTo(copy, true); });
            EXPECT_EQ(shellLists(copy), expected);
            ASSERT_EQ(copy.vertices().size(), source.vertices().size());
            for (std::size_t v = 0; v < source.vertices().size(); ++v) {
                EXPECT_EQ(copy.vertices()[v]->index(), static_cast<int>(v));
                EXPECT_EQ(copy.vertices()[v]->position(), source.vertices()[v]->position());
            }
            EXPECT_EQ(copy.vertices().back()->triangleCount(), 0u);
            copy.buildEdges(false);
            EXPECT_EQ(checkMeshConsistency(copy), "");
        }
        EXPECT_EQ(checkMeshConsistency(source), "");
    }
}

// The copy lays out its vertex records in the order the corners first name the vertex
// indices. Edited records may disagree with the corners: a record claiming another's
// index, a first listed triangle out of its place, a vertex listing a triangle that does
// not name it. Each position must still get a record of its own, with the source's
// position and index, and each corner the copied vertex of its source corner's index, on
// the cores as on one thread.
TEST(StlObjectCopy, EditedListsAndIndicesStillGiveEachPositionARecordOfItsOwn)
{
    // Each edit gives what puts the source right again.
    struct Case
    {
        const char *name;
        std::function<std::function<void()>(CopyObject &)> edit;
    };
    const Case cases[] = {
        {"a record claiming another's index",
         [](CopyObject &o) -> std::function<void()> {
             StlVertex *v = o.vertices()[5];
             v->setIndex(3);
             return [v] { v->setIndex(5); };
         }},
        {"a first listed triangle out of its place",
         [](CopyObject &o) -> std::function<void()> {
             StlTriangle *t = o.vertices()[7]->triangleAt(0);
             const int index = t->index();
             t->setIndex(0);
             return [t, index] { t->setIndex(index); };
         }},
        {"a vertex listing a triangle that does not name it",
         [](CopyObject &o) -> std::function<void()> {
             StlVertex *v = o.vertices().back();
             StlTriangle *t = o.triangleAt(0);
             v->addTriangle(t);
             return [v, t] { v->removeTriangle(t); };
         }},
    };
    const SmallParallelBlocks smallBlocks;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CopyObject source;
        MeshShapes::addShape(source, MeshShapes::sphere({0, 0, 0}, 10, 20, 40));
        source.addVertex(new StlVertex(100, 100, 100));
        connectEdges(source);
        source.buildShells(false);
        const std::function<void()> undo = c.edit(source);
        for (const bool serial : {false, true}) {
            SCOPED_TRACE(serial ? "one thread" : "on the cores");
            CopyObject copy;
            copyOnOneThreadOrTheCores(serial, [&] { source.copyTo(copy, true); });
            ASSERT_EQ(copy.vertices().size(), source.vertices().size());
            const std::set<const StlVertex *> records(copy.vertices().begin(), copy.vertices().end());
            EXPECT_EQ(records.size(), copy.vertices().size());
            for (std::size_t v = 0; v < source.vertices().size(); ++v) {
                EXPECT_EQ(copy.vertices()[v]->index(), source.vertices()[v]->index());
                EXPECT_EQ(copy.vertices()[v]->position(), source.vertices()[v]->position());
            }
            for (std::uint32_t i = 0; i < source.triangleCount(); ++i)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(copy.triangleAt(i)->vertex(k),
                              copy.vertices()[std::size_t(source.triangleAt(i)->vertex(k)->index())]);
        }
        undo();
        EXPECT_EQ(checkMeshConsistency(source), "");
    }
}

TEST(StlObjectCopy, TrianglesOfUnlistedOrMissingShellsAreCopiedWithoutOne)
{
    CopyObject source, copy;
    buildTwoCubes(source);
    StlShell *first = source.m_shells[0];
    StlShell *second = source.m_shells[1];
    const std::uint32_t firstCount = first->triangleCount();
    // The second shell leaves the list with a stale index that names the first one's
    // position, and one triangle of the first shell has lost its shell.
    source.removeShell(second);
    second->setIndex(0);
    StlTriangle *loose = first->triangles().back();
    loose->setShell(nullptr);

    EXPECT_EQ(source.copyTo(copy, true), 0);
    ASSERT_EQ(copy.shells().size(), 1u);
    EXPECT_EQ(copy.shells()[0]->triangleCount(), firstCount - 1);
    std::uint32_t withoutShell = 0;
    for (std::uint32_t i = 0; i < copy.triangleCount(); ++i) {
        const StlTriangle *s = source.triangleAt(i), *c = copy.triangleAt(i);
        if (s->isDeleted())
            continue;
        const bool listed = s->shell() == first;
        EXPECT_EQ(c->shell(), listed ? copy.shells()[0] : nullptr);
        withoutShell += listed ? 0 : 1;
    }
    EXPECT_EQ(withoutShell, second->triangleCount() + 1);
    // The source keeps the shell it took out; the test owns it now.
    delete second;
}

TEST(StlObjectCopy, MirroredCopyReflectsAndReversesTheWinding)
{
    CopyObject source, copy;
    buildFromCorners(source, cubeCorners({0, 0, 1}, 2));
    source.removeTriangle(source.triangleAt(4), true);
    ProgressRecorder progress;
    EXPECT_EQ(source.mirroredCopyTo(copy, 2, 0), 0);

    Point3d min, max;
    copy.getBoundingBox(min, max);
    EXPECT_DOUBLE_EQ(min.z, -3);
    EXPECT_DOUBLE_EQ(max.z, -1);
    EXPECT_DOUBLE_EQ(copy.m_centre.z, -2);
    EXPECT_DOUBLE_EQ(copy.shells()[0]->boxMin().z, -3);
    for (std::uint32_t i = 0; i < source.triangleCount(); ++i) {
        SCOPED_TRACE("triangle " + std::to_string(i));
        const StlTriangle *s = source.triangleAt(i), *c = copy.triangleAt(i);
        EXPECT_EQ(c->vertex(0)->index(), s->vertex(0)->index());
        EXPECT_EQ(c->vertex(1)->index(), s->vertex(2)->index());
        EXPECT_EQ(c->vertex(2)->index(), s->vertex(1)->index());
        EXPECT_DOUBLE_EQ(c->vertex(1)->z, -s->vertex(2)->z);
        EXPECT_EQ(*c->normal(), Point3d(s->normal()->x, s->normal()->y, -s->normal()->z));
        const Point3d v0 = c->vertex(0)->position();
        Point3d n = (c->vertex(1)->position() - v0).cross(c->vertex(2)->position() - v0);
        n.normalize();
        EXPECT_TRUE(n.isSame(*c->normal()));
    }
    copy.buildEdges(false);
    EXPECT_EQ(checkMeshConsistency(copy), "");

    // The copy owns the first 70 of the display; the caller finishes it.
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.front().value, 15);
    EXPECT_EQ(progress.reports.back().value, 70);
    for (const ProgressRecorder::Report &r : progress.reports) {
        EXPECT_EQ(r.task, 15u);
        EXPECT_EQ(r.text1, blankProgressText);
        EXPECT_GE(r.value, 0);
        EXPECT_LE(r.value, 70);
    }
}

TEST(StlObjectCopy, CopyToReportsItsProgress)
{
    struct Case
    {
        const char *name;
        bool closeProgress;
    };
    for (const Case &c : {Case{"closed", true}, Case{"left open", false}}) {
        SCOPED_TRACE(c.name);
        CopyObject source, copy;
        buildFromCorners(source, sphereCorners(24, 12, 10));
        ProgressRecorder progress;
        source.copyTo(copy, c.closeProgress);
        const std::vector<int> values = progress.values();
        ASSERT_GE(values.size(), 4u);
        EXPECT_EQ(progress.reports[0].task, 15u);
        EXPECT_EQ(progress.reports[0].text1, L"part");
        EXPECT_EQ(values[1], 1);
        EXPECT_TRUE(std::is_sorted(values.begin() + 2, values.end() - (c.closeProgress ? 1 : 0)));
        EXPECT_EQ(values.back() == -1, c.closeProgress);
        EXPECT_EQ(*std::max_element(values.begin(), values.end()), 99);
    }
}

// Each live triangle i reports i × span ÷ count once that value is new. On the cores, with
// the shells filed there and no intersection record to copy, the copy visits only the
// triangles from where the value changes; a run of deleted triangles over several
// percentages and scattered deleted ones must still give the values of the walk over
// every triangle, for both copies, on the cores as on one thread.
TEST(StlObjectCopy, CopiesOnTheCoresReportTheValuesOfTheWalkOverEveryTriangle)
{
    const SmallParallelBlocks smallBlocks;
    CopyObject source;
    MeshShapes::addShape(source, MeshShapes::sphere({0, 0, 0}, 10, 20, 40));
    connectEdges(source);
    source.buildShells(false);
    const std::uint32_t n = source.triangleCount();
    ASSERT_GT(n, 1000u);
    for (std::uint32_t i = n / 3; i < n / 3 + n / 20; ++i)
        source.removeTriangle(source.triangleAt(i), true);
    for (std::uint32_t i = 0; i < n; i += 37)
        if (!source.triangleAt(i)->isDeleted())
            source.removeTriangle(source.triangleAt(i), true);
    const auto walkValues = [&](std::int64_t span) {
        std::vector<int> values;
        for (std::uint32_t i = 0; i < n; ++i) {
            const auto value = static_cast<int>(i * span / n);
            if (!source.triangleAt(i)->isDeleted() && (values.empty() || value > values.back()))
                values.push_back(value);
        }
        return values;
    };
    const std::vector<int> percentages = walkValues(100), mirroredShares = walkValues(70);
    ASSERT_LT(percentages.size(), 97u);

    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "one thread" : "on the cores");
        CopyObject copy, mirrored;
        std::vector<int> copyValues, mirroredValues;
        copyOnOneThreadOrTheCores(serial, [&] {
            ProgressRecorder progress;
            source.copyTo(copy, false);
            copyValues = progress.values();
        });
        copyOnOneThreadOrTheCores(serial, [&] {
            ProgressRecorder progress;
            source.mirroredCopyTo(mirrored, 0, 0);
            mirroredValues = progress.values();
        });
        // After the copy's opening reports (0 with the name, then 1; 15 for the mirrored
        // one); the mirrored copy closes its share with 70.
        ASSERT_GE(copyValues.size(), 2u);
        EXPECT_EQ(std::vector<int>(copyValues.begin() + 2, copyValues.end()), percentages);
        ASSERT_GE(mirroredValues.size(), 2u);
        EXPECT_EQ(std::vector<int>(mirroredValues.begin() + 1, mirroredValues.end() - 1), mirroredShares);
        EXPECT_EQ(mirroredValues.back(), 70);
        for (CopyObject *o : {&copy, &mirrored}) {
            o->buildEdges(false);
            o->buildShells(false);
            EXPECT_EQ(checkMeshConsistency(*o), "");
        }
    }
}

TEST(StlObjectCopy, CopyGeometryDropsDeletedTrianglesAndRenumbers)
{
    CopyObject source, copy;
    buildTwoCubes(source);
    source.triangleAt(20)->setMarked(true);
    EXPECT_EQ(source.copyGeometryTo(copy), 0);

    ASSERT_EQ(copy.triangleCount(), source.liveTriangleCount());
    EXPECT_EQ(copy.liveTriangleCount(), source.liveTriangleCount());
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < source.triangleCount(); ++i) {
        const StlTriangle *s = source.triangleAt(i);
        if (s->isDeleted())
            continue;
        SCOPED_TRACE("source triangle " + std::to_string(i));
        const StlTriangle *c = copy.triangleAt(next);
        EXPECT_EQ(c->index(), static_cast<int>(next));
        EXPECT_FALSE(c->isDeleted());
        EXPECT_EQ(c->isMarked(), s->isMarked());
        EXPECT_EQ(*c->normal(), *s->normal());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c->vertex(k)->index(), s->vertex(k)->index());
            EXPECT_EQ(c->vertex(k)->position(), s->vertex(k)->position());
        }
        EXPECT_EQ(positionOf(copy.shells(), c->shell()), positionOf(source.shells(), s->shell()));
        ++next;
    }
    // The shells' lists stay empty for the reduction to rebuild; each mark counts once.
    for (std::size_t k = 0; k < copy.shells().size(); ++k) {
        EXPECT_TRUE(copy.shells()[k]->triangles().empty());
        EXPECT_EQ(copy.shells()[k]->markedCount(), 1);
    }
    EXPECT_EQ(copy.area(), source.area());
    EXPECT_EQ(copy.volume(), source.volume());
}

TEST(StlObjectCopy, CopyingIntoItselfIsRefused)
{
    CopyObject o;
    buildTwoCubes(o);
    EXPECT_EQ(o.copyTo(o, true), -1);
    EXPECT_EQ(o.mirroredCopyTo(o, 0, 1), -1);
    EXPECT_EQ(o.copyGeometryTo(o), -1);
    CopyObject other;
    EXPECT_EQ(o.mirroredCopyTo(other, 3, 0), -1);
    EXPECT_EQ(o.mirroredCopyTo(other, 0, std::nan("")), -1);
    EXPECT_EQ(other.triangleCount(), 0u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(StlObjectCopy, IntersectionRecordsNameTheCopiedTriangles)
{
    CopyObject source, copy;
    buildTwoCubes(source);
    StlTriangle *owner = source.triangleAt(0);
    for (std::uint32_t i : {5u, 13u, 14u, 15u})
        owner->addIntersectingTriangle(source.triangleAt(i));
    source.triangleAt(7)->addIntersectingTriangle(owner); // deleted: its record is not copied
    source.copyTo(copy, true);

    const IntersectionRecord *record = copy.triangleAt(0)->intersections();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->owner(), copy.triangleAt(0));
    EXPECT_EQ(record->capacity(), owner->intersections()->capacity());
    ASSERT_EQ(record->triangleCount(), 4);
    const std::uint32_t expected[] = {5, 13, 14, 15};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(record->triangleAt(i), copy.triangleAt(expected[i]));
    EXPECT_EQ(copy.triangleAt(7)->intersections(), nullptr);
    EXPECT_EQ(copy.triangleAt(1)->intersections(), nullptr);
}

TEST(StlObjectCopy, IntersectionRecordListsEachTriangleOnceUpToItsLimit)
{
    StlTriangle owner;
    IntersectionRecord record(&owner);
    std::vector<StlTriangle> others(300);
    EXPECT_EQ(record.addTriangle(&others[0]), 1);
    EXPECT_EQ(record.addTriangle(&others[0]), 1);
    EXPECT_EQ(record.capacity(), 3);
    for (int i = 1; i < 4; ++i)
        record.addTriangle(&others[i]);
    EXPECT_EQ(record.capacity(), 6);
    for (std::size_t i = 4; i < others.size(); ++i)
        record.addTriangle(&others[i]);
    // The add that grows the arrays past 252 slots is the last one taken.
    EXPECT_EQ(record.capacity(), 255);
    EXPECT_EQ(record.triangleCount(), 253);
    EXPECT_EQ(record.addTriangle(&others[299]), 0);
    EXPECT_EQ(record.triangleAt(252), &others[252]);
    EXPECT_EQ(record.triangleAt(253), nullptr);
}
