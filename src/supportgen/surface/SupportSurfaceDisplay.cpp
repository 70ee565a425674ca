// What the 3D view and the export get from a surface: the coloured overlay of its own
// triangles, whose colour shows the height within the surface and marks its lowest
// points, and the triangles of its supports.
//
// The overlay is four plain arrays, one entry per triangle corner, that the scene object
// copies into vertex buffers. The lowest test looks at every surface triangle around a
// vertex, so it runs once per vertex: the vertex's two scratch bits hold its answer
// while the arrays are filled (0 not asked yet, 1 not lowest, 2 lowest) and are cleared
// before and after.

#include "SupportSurface.h"

#include "PointHelpers.h"
#include "SlaTriangle.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "Support.h"
#include "SupportTree.h"
#include "SurfaceOutline.h"

#include <new>

namespace {

// The bands reach this far beyond the box.
constexpr double BandMargin = 0.001;
// A surface whose bands are narrower than this is drawn flat.
constexpr double FlatBandWidth = 0.001;
constexpr int NotAsked = 0;
constexpr int NotLowest = 1;
constexpr int Lowest = 2;

void setColour(float out[3], double red, double green, double blue)
{
    out[0] = float(red);
    out[1] = float(green);
    out[2] = float(blue);
}

void clearScratch(const std::vector<StlTriangle *> &triangles)
{
    for (const StlTriangle *t : triangles)
        for (int slot = 0; slot < 3; ++slot)
            t->vertex(slot)->setFlags(NotAsked);
}

bool isLowest(StlVertex &v)
{
    if (v.flags() == NotAsked)
        v.setFlags(v.isLowestOfSurface() ? Lowest : NotLowest);
    return v.flags() == Lowest;
}

template <typename T>
T *allocateArray(std::size_t count)
{
    return static_cast<T *>(memAlloc(count * sizeof(T)));
}

} // namespace

void SupportSurface::buildDisplayArrays()
{
    m_bandLow = m_boundsMin.z - BandMargin;
    m_bandHigh = m_boundsMax.z + BandMargin;
    m_bandMid = (m_bandLow + m_bandHigh) / 2;
    m_bandQ1 = (m_bandLow + m_bandMid) / 2;
    m_bandQ3 = (m_bandHigh + m_bandMid) / 2;
    m_bandWidth = m_bandHigh - m_bandQ3;
    freeDisplayArrays();
    m_displayDirty = false;
    if (m_triangles.empty())
        return;

    const std::size_t n = m_triangles.size();
    m_positions = allocateArray<float>(9 * n);
    m_normals = allocateArray<float>(9 * n);
    m_colours = allocateArray<float>(9 * n);
    m_indices = allocateArray<int>(3 * n);
    if (!m_positions || !m_normals || !m_colours || !m_indices) {
        freeDisplayArrays();
        throw std::bad_alloc();
    }
    // A flat surface is one colour: its vertices need no lowest test.
    const bool flat = m_bandWidth < FlatBandWidth;
    if (!flat)
        clearScratch(m_triangles);
    for (std::size_t i = 0; i < n; ++i) {
        const StlTriangle &t = *m_triangles[i];
        const Point3d normal = t.normal() ? *t.normal() : Point3d();
        for (int c = 0; c < 3; ++c) {
            StlVertex &v = *t.vertex(c);
            const std::size_t corner = 3 * i + std::size_t(c);
            m_indices[corner] = int(corner);
            float *position = m_positions + 3 * corner;
            position[0] = float(v.x);
            position[1] = float(v.y);
            position[2] = float(v.z);
            float *n3 = m_normals + 3 * corner;
            n3[0] = float(normal.x);
            n3[1] = float(normal.y);
            n3[2] = float(normal.z);
            heightColour(v.z, m_colours + 3 * corner, !flat && isLowest(v));
        }
    }
    if (!flat)
        clearScratch(m_triangles);
}

void SupportSurface::heightColour(double z, float out[3], bool lowest) const
{
    if (m_bandWidth < FlatBandWidth)
        setColour(out, 0, 1, 1);
    else if (lowest)
        setColour(out, 0.8, 0, 0);
    else if (z < m_bandQ1)
        setColour(out, 1, (z - m_bandLow) / m_bandWidth, 0);
    else if (z < m_bandMid)
        setColour(out, (m_bandMid - z) / m_bandWidth, 1, 0);
    else if (z < m_bandQ3)
        setColour(out, 0, 1, (z - m_bandMid) / m_bandWidth);
    else
        setColour(out, 0.3, 0.3 + 0.7 * (m_bandHigh - z) / m_bandWidth, 1);
}

void SupportSurface::freeDisplayArrays()
{
    memFree(m_positions);
    memFree(m_normals);
    memFree(m_colours);
    memFree(m_indices);
    m_positions = m_normals = m_colours = nullptr;
    m_indices = nullptr;
}

// --- the supports' triangles ------------------------------------------------------------------

bool SupportSurface::borderWallShown() const
{
    return (m_createWallBorder && m_supportType == TypeWall)
           || (m_createScaffoldBorder && m_supportType == TypeScaffold);
}

template <typename Answer>
bool SupportSurface::anySupportAnswers(Answer answer) const
{
    if (m_current && answer(*m_current))
        return true;
    for (const SupportPtr &extra : m_extraSupports)
        if (answer(*extra))
            return true;
    return m_borderWall && answer(*m_borderWall);
}

void SupportSurface::collectVisibleTriangles(std::vector<SupportGen::SlaTriangle *> &out) const
{
    if (m_tree) {
        for (const auto &group : m_tree->groups())
            if (!group.empty() && !group.front()->isDeleted())
                out.insert(out.end(), group.begin(), group.end());
        return;
    }
    if (m_current)
        m_current->collectVisibleTriangles(out);
    for (const SupportPtr &extra : m_extraSupports)
        extra->collectVisibleTriangles(out);
    if (m_borderWall && borderWallShown())
        m_borderWall->collectVisibleTriangles(out);
}

void SupportSurface::exportGeometry(std::vector<SupportFacet *> &out) const
{
    if (m_tree) {
        m_tree->exportTriangles(out);
        return;
    }
    if (m_supportType != TypeNone) {
        if (m_current)
            m_current->exportGeometry(out);
        if (m_borderWall && borderWallShown())
            m_borderWall->exportGeometry(out);
    }
    for (const SupportPtr &extra : m_extraSupports)
        extra->exportGeometry(out);
}

bool SupportSurface::hasVisibleTriangles() const
{
    return m_tree || anySupportAnswers([](const SupportGen::Support &s) { return s.hasVisibleTriangles(); });
}

bool SupportSurface::touchesPlatform() const
{
    return m_tree || anySupportAnswers([](const SupportGen::Support &s) { return s.touchesPlatform(); });
}

void SupportSurface::collectOutlineTriangles(std::vector<const SupportGen::Triangle2D *> &out)
{
    if (!m_outline || !hasVisibleTriangles() || !touchesPlatform())
        return;
    std::vector<const SupportGen::Triangle2D *> base;
    m_outline->baseTriangles(base);
    out.insert(out.end(), base.begin(), base.end());
}
