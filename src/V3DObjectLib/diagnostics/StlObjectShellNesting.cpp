#include "StlObject.h"

#include "MeshOctree.h"
#include "StlShell.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Cavity shells. A shell inside a closed shell bounds a hollow of it: its outward
// orientation points into the hollow, so it is flagged reversed and its inward-facing
// triangles count as right. Shells nest: a solid in the hollow of a hollow part lies
// inside two closed shells and is a solid again, so what counts is whether the number of
// closed shells around a shell is odd.
//
// Whether shell l encloses shell p is judged by the vertical ray up from a point of p:
// the distinct heights (0.0001 apart) where it crosses l, an odd number of them
// meaning inside. A ray that starts on l's surface says nothing about l.

namespace {

// Heights closer than this are one crossing.
constexpr double SameHeight = 0.0001;

// Whether the ray from the point, crossing a shell at these heights (ascending), leaves it.
bool raySaysInside(const std::vector<double> &heights, double start)
{
    if (heights.empty())
        return false;
    if (heights.size() == 1)
        return std::fabs(heights.front() - start) > SameHeight;
    int count = 1;
    double last = heights.front();
    for (std::size_t i = 1; i < heights.size(); ++i) {
        const double h = heights[i];
        if (std::fabs(h - start) < SameHeight)
            return false;
        if (std::fabs(h - last) > SameHeight) {
            ++count;
            last = h;
        }
    }
    return count % 2 == 1;
}

bool boxesMeet(const StlShell &a, const StlShell &b)
{
    return a.boxMin().x <= b.boxMax().x && b.boxMin().x <= a.boxMax().x && a.boxMin().y <= b.boxMax().y
           && b.boxMin().y <= a.boxMax().y && a.boxMin().z <= b.boxMax().z && b.boxMin().z <= a.boxMax().z;
}

} // namespace

int StlObject::checkShells()
{
    // Without an octree the check cannot run and stays to be done.
    if (m_shells.empty()) {
        m_shellsChecked = true;
        return 0;
    }
    if (!m_octree)
        return 0;
    std::vector<double> heights;
    for (StlShell *p : m_shells) {
        p->setReversed(false);
        if (p->isNoise())
            continue;
        Point3d r;
        p->representativePoint(r, nullptr);
        int enclosing = 0;
        for (StlShell *l : m_shells) {
            if (l == p || l->isNoise() || l->isOpen() || !boxesMeet(*p, *l) || p->intersects(l))
                continue;
            heights.clear();
            m_octree->heightsAbove(m_octreeOrigin, m_octreeSize, l, r, heights);
            std::sort(heights.begin(), heights.end());
            if (raySaysInside(heights, r.z))
                ++enclosing;
        }
        if (enclosing % 2 == 1)
            p->setReversed(true);
    }
    m_shellsChecked = true;
    return 0;
}
