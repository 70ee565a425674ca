#include "OffsetGrid.h"

#include "GridAxes.h"
#include "HugePages.h"
#include "ParallelLoop.h"
#include "OffsetProgress.h"
#include "Progress.h"

// Surface extraction: every interval end is a vertex; the face walk goes round each cell
// of the surface by leaving, at every end, the loop plane it arrived in for the link that
// turns least about the end's normal; each closed face is fanned into triangles.

namespace {

// An end's normal costs about this many light items.
constexpr std::size_t NormalWeight = 16;
// Room for this many triangles beyond two per end, for small surfaces' odd faces.
constexpr std::size_t FaceSlack = 64;

} // namespace

void OffsetGrid::collectNodes()
{
    m_nodes.clear();
    Platform::reserveOnHugePages(m_nodes, std::size_t(2 * intervalCount()));
    for (int a : GridAxes::FamilyOrder) {
        if (!m_rays[a])
            continue;
        for (std::uint64_t i = 0; i < rayCount(a); ++i)
            for (RayInterval *interval : m_rays[a][i]) {
                interval->start.setIndex(m_nextIndex++);
                m_nodes.push_back(&interval->start);
                interval->end.setIndex(m_nextIndex++);
                m_nodes.push_back(&interval->end);
            }
    }
}

void OffsetGrid::computeNormals()
{
    // Each end reads its neighbours' points and writes only its own normal.
    Parallel::forEach(m_nodes.size(), [&](std::size_t i) { m_nodes[i]->computeNormal(); }, NormalWeight);
}

void appendFaceTriangles(const std::int32_t *face, std::size_t n, bool inside, std::vector<TriangleIndices> &out)
{
    auto add = [&](std::size_t i, std::size_t j, std::size_t k) { out.push_back({face[i], face[j], face[k]}); };
    if (n == 3) {
        inside ? add(0, 2, 1) : add(0, 1, 2);
    } else if (n == 4) {
        if (inside) {
            add(0, 2, 1);
            add(0, 3, 2);
        } else {
            add(0, 1, 2);
            add(0, 2, 3);
        }
    } else {
        const std::size_t last = n - 1;
        for (std::size_t k = 0; k + 2 < n; ++k)
            inside ? add(k, last, k + 1) : add(last, k, k + 1);
    }
}

void OffsetGrid::buildFaces(const int *progress, int steps)
{
    const std::size_t total = m_nodes.size();
    // A closed surface has about two triangles per vertex.
    Platform::reserveOnHugePages(m_faces, 2 * total + FaceSlack);
    std::int64_t reported = 0;
    std::vector<IntervalEnd *> face;
    std::vector<std::int32_t> corners;
    for (std::size_t i = 0; i < total; ++i) {
        if (progress && steps > 0) {
            const std::int64_t step = std::int64_t(steps) * std::int64_t(i) / std::int64_t(total);
            if (step > reported) {
                reported = step;
                callProgressSink(int(*progress + step), ShrinkWrapProgressTask);
            }
        }
        IntervalEnd *start = m_nodes[i];
        for (int d = 0; d < IntervalEnd::LinkCount; ++d) {
            if (!start->link(d) || start->isUsed(d))
                continue;
            face.assign({start, start->link(d)});
            start->setUsed(d);
            int dir = d;
            IntervalEnd *prev = start;
            IntervalEnd *cur = start->link(d);
            for (;;) {
                IntervalEnd *following = cur->nextOnFace(prev, dir);
                if (!following || following == start)
                    break;
                face.push_back(following);
                prev = cur;
                cur = following;
            }
            // A walk that stopped early still gives its partial face.
            if (face.size() >= 3) {
                corners.clear();
                for (const IntervalEnd *end : face)
                    corners.push_back(end->index());
                appendFaceTriangles(corners.data(), corners.size(), m_inside, m_faces);
            }
        }
    }
}

void OffsetGrid::vertices(std::vector<IntervalEnd *> &out) const
{
    out.clear();
    Platform::reserveOnHugePages(out, m_nodes.size());
    out.assign(m_nodes.begin(), m_nodes.end());
}

void OffsetGrid::indices(std::vector<TriangleIndices> &out)
{
    out.clear();
    out.swap(m_faces);
    std::vector<TriangleIndices>().swap(m_faces);
}
