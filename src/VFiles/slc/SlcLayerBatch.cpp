#include "SlcLayerBatch.h"

#include "ParallelLoop.h"
#include "SliceContour.h"
#include "SlicePoint.h"

#include <algorithm>
#include <new>

SlcLayerBatch::~SlcLayerBatch()
{
    clear();
}

void SlcLayerBatch::startLayer(float z)
{
    m_open = Layer();
    m_open.z = z;
    m_open.firstBoundary = m_spans.size();
}

bool SlcLayerBatch::readBoundary(BinaryStreamReader &in, std::string &error)
{
    Span span;
    span.first = m_xyUsed / 2;
    if (!SlcRecords::readVertices(in, m_xy, m_xyUsed, span.count, error)) {
        m_xyUsed = 2 * span.first;
        return false;
    }
    m_spans.push_back(span);
    ++m_open.boundaryCount;
    return true;
}

void SlcLayerBatch::endLayer(std::int64_t endOffset)
{
    m_open.endOffset = endOffset;
    m_layers.push_back(m_open);
}

std::size_t SlcLayerBatch::wholeBoundaries() const
{
    return m_layers.empty() ? 0 : m_layers.back().firstBoundary + m_layers.back().boundaryCount;
}

void SlcLayerBatch::make()
{
    const std::size_t boundaries = wholeBoundaries();
    const std::size_t vertices = boundaries ? m_spans[boundaries - 1].first + m_spans[boundaries - 1].count : 0;
    m_boundaries.clear();
    m_boundaries.resize(boundaries);
    m_blocks.resize(vertices);
    SlicePoint::allocateRecords(vertices, m_blocks.data());
    // Boundaries differ in size: several blocks a thread even them out.
    const std::size_t weight = std::max<std::size_t>(1, vertices / std::max<std::size_t>(1, boundaries));
    try {
        Parallel::forEach(boundaries, [&](std::size_t i) { makeBoundary(i); }, weight, 4);
    } catch (const std::bad_alloc &) {
        releaseUnmade(boundaries);
        m_boundaries.clear();
        throw;
    }
}

void SlcLayerBatch::makeBoundary(std::size_t i)
{
    const Span &span = m_spans[i];
    Boundary &made = m_boundaries[i];
    auto contour = std::make_unique<SliceContour>();
    SlcRecords::makeContour(&m_xy[2 * span.first], span.count, &m_blocks[span.first], *contour, made.box,
                            made.finite);
    made.contour = std::move(contour);
    if (!made.finite)
        return;
    made.contour->updateOrientation();
    made.signedArea = made.contour->signedArea();
    made.length = made.contour->length();
}

void SlcLayerBatch::releaseUnmade(std::size_t boundaries)
{
    for (std::size_t i = 0; i < boundaries; ++i)
        if (!m_boundaries[i].contour)
            SlicePoint::releaseRecords(m_spans[i].count, &m_blocks[m_spans[i].first]);
}

void SlcLayerBatch::clear()
{
    m_boundaries.clear();
    m_layers.clear();
    m_spans.clear();
    m_xyUsed = 0;
    m_open = Layer();
}
