#pragma once

#include "PatchFixtures.h"
#include "SlaSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

// Tree surfaces over the patch row, for the tests of editing and duplication.

// A tree of two contacts 1 apart at z = 10 over x, placed and built: its column runs
// down from the merge point to the base point near (x + 0.5, 1).
inline void plantTree(TestSurface &surface, double x)
{
    surface.m_tree = std::make_unique<SupportTree>();
    surface.m_supportType = SupportSurface::TypeTreeColumn;
    surface.m_tree->addContactPoint({x, 1, 10});
    surface.m_tree->addContactPoint({x + 1, 1, 10});
    surface.m_tree->placeMergePoint();
    surface.m_tree->build();
}

// Halfway up the tree's column.
inline Point3d onColumn(const SupportSurface &surface)
{
    const Point3d &m = surface.tree()->mergePoint();
    const Point3d &p = surface.tree()->basePoint();
    return Point3d((m.x + p.x) / 2, (m.y + p.y) / 2, (m.z + p.z) / 2);
}

inline const double NaN = std::numeric_limits<double>::quiet_NaN();
inline const double Inf = std::numeric_limits<double>::infinity();

// Every listed surface stores its position, and its triangles and outline edges carry
// the matching id.
inline void expectNumbered(const SlaSupport &set)
{
    for (int i = 0; i < set.surfaceCount(); ++i) {
        const SupportSurface &surface = *set.surfaceAt(i);
        EXPECT_EQ(surface.index(), i);
        for (const StlTriangle *t : surface.triangles())
            EXPECT_EQ(t->surfaceNumber(), std::uint32_t(i + 1));
        if (surface.outline()) {
            for (const StlEdge *e : surface.outline()->edges())
                EXPECT_EQ(e->index(), std::uint32_t(i + 1));
        }
    }
}

inline void expectOutOfRange(const std::function<void()> &call)
{
    try {
        call();
        ADD_FAILURE() << "no out-of-range error";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}
