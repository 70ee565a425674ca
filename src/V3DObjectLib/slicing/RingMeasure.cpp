// A run of ring points measured four edges at a time with AVX2: the three terms of four
// edges are taken in one go, then added to the sums one by one, so that the next edges'
// terms are being taken while the additions wait on each other. Each term is computed with
// the operations and roundings of the scalar terms (floats widened exactly, the fan's
// differences in single precision, no fused multiply-add), so the sums match add() to the
// bit; only the additions, which tie the sums to the points' order, stay serial.

#include "RingMeasure.h"

#include "CpuFeatures.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(sizeof(SlicePoint) == 2 * sizeof(float), "points lie one after another as x, y pairs");

#if defined(__x86_64__)
namespace {

// The sums after the edges ring[j] → ring[j + 1] for j in [0, count - count % 4), from the
// sums given; returns the edges taken.
__attribute__((target("avx2"))) std::size_t addEdgesFourByFour(const SlicePoint &first, const SlicePoint *ring,
                                                               std::size_t count, double sums[3])
{
    const __m128 firstX = _mm_set1_ps(first.x);
    const __m128 firstY = _mm_set1_ps(first.y);
    double fan = sums[0], shoelace = sums[1], edges = sums[2];
    alignas(32) double terms[3][4];
    const float *xy = &ring[0].x;
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4, xy += 8) {
        const __m128 startsLow = _mm_loadu_ps(xy);
        const __m128 startsHigh = _mm_loadu_ps(xy + 4);
        const __m128 endsLow = _mm_loadu_ps(xy + 2);
        const __m128 endsHigh = _mm_loadu_ps(xy + 6);
        const __m128 ax = _mm_shuffle_ps(startsLow, startsHigh, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 ay = _mm_shuffle_ps(startsLow, startsHigh, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 bx = _mm_shuffle_ps(endsLow, endsHigh, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 by = _mm_shuffle_ps(endsLow, endsHigh, _MM_SHUFFLE(3, 1, 3, 1));

        const __m256d fanAx = _mm256_cvtps_pd(_mm_sub_ps(ax, firstX));
        const __m256d fanAy = _mm256_cvtps_pd(_mm_sub_ps(ay, firstY));
        const __m256d fanBx = _mm256_cvtps_pd(_mm_sub_ps(bx, firstX));
        const __m256d fanBy = _mm256_cvtps_pd(_mm_sub_ps(by, firstY));
        _mm256_store_pd(terms[0], _mm256_sub_pd(_mm256_mul_pd(fanAx, fanBy), _mm256_mul_pd(fanAy, fanBx)));

        const __m256d startX = _mm256_cvtps_pd(ax);
        const __m256d startY = _mm256_cvtps_pd(ay);
        const __m256d endX = _mm256_cvtps_pd(bx);
        const __m256d endY = _mm256_cvtps_pd(by);
        const __m256d dx = _mm256_sub_pd(startX, endX);
        const __m256d dy = _mm256_sub_pd(startY, endY);
        _mm256_store_pd(terms[1], _mm256_mul_pd(dy, _mm256_add_pd(startX, endX)));
        _mm256_store_pd(terms[2], _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy))));

        for (int k = 0; k < 4; ++k) {
            fan += terms[0][k];
            shoelace += terms[1][k];
            edges += terms[2][k];
        }
    }
    sums[0] = fan;
    sums[1] = shoelace;
    sums[2] = edges;
    return j;
}

} // namespace
#endif

void RingMeasure::addRun(const SlicePoint *points, std::size_t count)
{
    // The first point's edge starts at the point before the run, and the first two points
    // of the ring start the fan, which leaves them out: these go one by one.
    std::size_t k = 0;
    for (; k < count && (k == 0 || m_count < 2); ++k)
        add(points[k]);
#if defined(__x86_64__)
    // Every further edge starts at the point before it in the run.
    if (k < count && CpuFeatures::hasAvx2()) {
        double sums[3] = {m_fan, m_shoelace, m_edges};
        const std::size_t edges = addEdgesFourByFour(m_first, points + k - 1, count - k, sums);
        m_fan = sums[0];
        m_shoelace = sums[1];
        m_edges = sums[2];
        m_count += edges;
        k += edges;
        if (edges > 0)
            m_previous = points[k - 1];
    }
#endif
    for (; k < count; ++k)
        add(points[k]);
}
