/*
 * Turns slice outlines into triangles in two stages. Each entry point wraps its own source, chains
 * or layer contours, in a lambda that writes rings at height h; the shared template runs it, hands
 * the rings to the tessellator and moves the result out. Because the lambda runs inside the
 * template's try block, running out of memory while building rings ends the same way as during
 * tessellation. With no input at all, both entry points return early and leave the caller's
 * vectors as they were.
 */
#include "TesselateContours.h"

#include "GluTesselator.h"
#include "SegmentChain.h"
#include "SegmentContourList.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SliceSegment.h"
#include "VLOG.h"

#include <new>

namespace {

// Fills the rings through fillRings, tessellates them and moves the result out.
template <typename FillRings>
int tessellate(const char *failure, FillRings fillRings, std::vector<Point3d> &vertices,
               std::vector<std::int32_t> &indices, std::vector<std::vector<Point3d>> &rings)
{
    try {
        fillRings(rings);
        GluTesselator tesselator(rings, GluTesselator::NonzeroWinding);
        tesselator.run();
        // Moved only after the run has finished, so on a failed allocation vertices and indices
        // keep their earlier content, while rings may be partly filled.
        vertices = std::move(tesselator.vertices);
        indices = std::move(tesselator.indices);
    } catch (const std::bad_alloc &) {
        VLOG_AT(VLOG::Warn) << failure;
        return -1;
    }
    VLOG_AT(VLOG::Trace).nospace() << "vertices.size()=" << vertices.size() << ";indices.size()=" << indices.size() << ";";
    return static_cast<int>(indices.size() / 3);
}

} // namespace

int TesselateContours(const SegmentContourList &chains, double h, std::vector<Point3d> &vertices,
                      std::vector<std::int32_t> &indices, std::vector<std::vector<Point3d>> &rings)
{
    VLOG_AT(VLOG::Trace).nospace() << "contours.size()=" << chains.size() << ";zValue=" << h << ";";
    if (chains.size() == 0)
        return 0;
    auto fillRings = [&](std::vector<std::vector<Point3d>> &out) {
        std::vector<const SegmentChain *> closed;
        for (std::size_t i = 0; i < chains.size(); ++i)
            if (!chains.chain(i)->isOpen())
                closed.push_back(chains.chain(i));
        out.resize(closed.size());
        // Ring numbers count closed chains only: with chains 0 and 2 closed and 1 open, ring 1
        // comes from chain 2.
        for (std::size_t i = 0; i < closed.size(); ++i) {
            const SegmentChain &chain = *closed[i];
            std::vector<Point3d> &ring = out[i];
            ring.clear();
            ring.reserve(chain.size() + 1);
            for (std::size_t k = 0; k < chain.size(); ++k)
                ring.emplace_back(chain.segment(k)->start.x, chain.segment(k)->start.y, h);
            // A closed chain of 4 segments gives 5 points, the last meeting the first within the
            // closing tolerance. An empty chain leaves an empty ring.
            if (chain.size() > 0)
                ring.emplace_back(chain.lastEnd().x, chain.lastEnd().y, h);
        }
    };
    return tessellate("int TesselateContours() : bad alloc memory", fillRings, vertices, indices, rings);
}

int TesselateContours2(const SliceLayer *layer, double h, std::vector<Point3d> &vertices,
                       std::vector<std::int32_t> &indices, std::vector<std::vector<Point3d>> &rings)
{
    VLOG_AT(VLOG::Trace).nospace() << "contours->size()=" << (layer ? layer->contours.size() : 0) << ";";
    if (!layer || layer->contours.empty())
        return 0;
    auto fillRings = [&](std::vector<std::vector<Point3d>> &out) {
        out.resize(layer->contours.size());
        for (std::size_t i = 0; i < layer->contours.size(); ++i) {
            std::vector<Point3d> &ring = out[i];
            ring.clear();
            // A null contour keeps its empty ring, so ring i still belongs to contour i.
            if (!layer->contours[i])
                continue;
            ring.reserve(layer->contours[i]->points.size());
            for (const SlicePoint *p : layer->contours[i]->points)
                ring.emplace_back(p->x, p->y, h);
        }
    };
    return tessellate("int TesselateContours2() : bad alloc memory", fillRings, vertices, indices, rings);
}
