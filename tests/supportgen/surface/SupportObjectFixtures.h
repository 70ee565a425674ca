#pragma once

#include "SurfaceFixtures.h"

#include <memory>
#include <utility>

// What the tests of a surface's support objects share: a surface whose kind objects the
// tests read, a ceiling to put it on, and a support that answers every pick and counts
// what it is asked.

class ObjectSurface : public TestSurface
{
public:
    using SupportSurface::m_column;
    using SupportSurface::m_ground;
    using SupportSurface::m_scaffold;
    using SupportSurface::m_shoring;

    // Appends an extra support and hands back its address.
    template <typename S>
    S *addExtra(std::unique_ptr<S> support)
    {
        S *raw = support.get();
        m_extraSupports.push_back(std::move(support));
        return raw;
    }
};

// A support of the kind that takes every point it is asked about (unless `answer` is
// false) and counts the calls of each operation.
class CountingSupport : public FakeSupport
{
public:
    explicit CountingSupport(int kind, bool answerPicks = true) : FakeSupport(kind, 0), answer(answerPicks) {}

    bool containsPoint(const Point3d &) override
    {
        ++contains;
        return answer;
    }
    int markAtPoint(const Point3d &) override
    {
        ++marks;
        return answer ? 1 : 0;
    }
    int toggleMarks() override
    {
        ++toggles;
        return 0;
    }
    int markAll() override
    {
        ++allMarked;
        return 0;
    }
    int unmarkAll() override
    {
        ++allUnmarked;
        return 0;
    }

    bool answer;
    int contains = 0;
    int marks = 0;
    int toggles = 0;
    int allMarked = 0;
    int allUnmarked = 0;
};

// A ceiling facing down at z = 10 over [0, 4]^2 and, when asked, a floor facing up at
// z = 2 under it.
inline MeshShape ceilingShape(bool withFloor)
{
    MeshShape shape = downwardBowl(4, 0, 10);
    if (withFloor) {
        MeshShape floor = MeshShapes::grid(4);
        for (Point3d &p : floor.positions)
            p.z = 2;
        MeshShapes::append(shape, floor);
    }
    return shape;
}

// The ceiling's surface, index 0, its outline prepared.
struct Ceiling
{
    explicit Ceiling(bool withFloor = true)
        : mesh(ceilingShape(withFloor)), surface(surfaceOf<ObjectSurface>(mesh, 0, 30))
    {
    }
    ShelledMesh mesh;
    std::unique_ptr<ObjectSurface> surface;
};
