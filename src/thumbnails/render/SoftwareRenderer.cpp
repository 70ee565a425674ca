#include "SoftwareRenderer.h"

#include "FixedLighting.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Twice the signed area of (a, b, p), positive when p lies left of a → b (counter-clockwise
// in window coordinates, whose y points up).
double edgeFunction(const double *a, const double *b, double px, double py)
{
    return (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
}

// Which of two triangles sharing an edge owns the pixel centres on it: the edge's own
// direction decides, the opposite direction giving the opposite answer, so that such a
// pixel is drawn exactly once.
bool ownsEdgeCentres(const double *a, const double *b)
{
    const double dy = b[1] - a[1];
    return dy < 0 || (dy == 0 && b[0] - a[0] > 0);
}

// The pixels whose centres (i + 0.5) lie in [from, to], clamped to the picture; empty when
// from > to. Clamped in floating point first, so that no far value is turned into an int.
bool centreRange(double from, double to, unsigned edge, int &first, int &last)
{
    const double low = std::max(std::ceil(from - 0.5), 0.0);
    const double high = std::min(std::floor(to - 0.5), double(edge) - 1);
    if (!(low <= high))
        return false;
    first = int(low);
    last = int(high);
    return true;
}

QRgb greyPixel(double grey)
{
    const int level = int(std::lround(grey * 255));
    return qRgba(level, level, level, 255);
}

} // namespace

SoftwareRenderer::SoftwareRenderer(unsigned edge, const ThumbnailCamera &camera)
    : m_edge(edge), m_camera(camera), m_image(int(edge), int(edge), QImage::Format_ARGB32)
{
    if (m_image.isNull())
        return;
    try {
        m_depth.assign(std::size_t(edge) * edge, 1.0f);
    } catch (const std::bad_alloc &) {
        m_image = QImage();
        return;
    }
    m_image.fill(0);
}

bool SoftwareRenderer::toWindow(double x, double y, double z, double *window) const
{
    double eye[3];
    m_camera.toEye(x, y, z, eye);
    const double h = double(m_camera.halfExtent);
    const double half = double(m_edge) * 0.5;
    window[0] = (eye[0] / h + 1) * half;
    window[1] = (eye[1] / h + 1) * half;
    window[2] = (-eye[2] / h + 1) * 0.5;
    return std::isfinite(window[0]) && std::isfinite(window[1]) && std::isfinite(window[2]);
}

void SoftwareRenderer::plot(int column, int row, double depth, QRgb colour)
{
    // Outside the box's depth the primitive is clipped, as the projection clips it.
    if (!(depth >= 0 && depth <= 1))
        return;
    float &stored = m_depth[std::size_t(row) * m_edge + std::size_t(column)];
    if (!(float(depth) <= stored))
        return;
    stored = float(depth);
    reinterpret_cast<QRgb *>(m_image.scanLine(int(m_edge) - 1 - row))[column] = colour;
}

void SoftwareRenderer::triangle(const float *normal, const float *corners)
{
    if (!isValid() || !allFinite(corners, 9))
        return;
    double w[3][3];
    for (int i = 0; i < 3; ++i)
        if (!toWindow(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2], w[i]))
            return;
    float lit[3];
    litNormal(normal, corners, lit);
    std::copy(lit, lit + 3, m_currentNormal);
    double area = edgeFunction(w[0], w[1], w[2][0], w[2][1]);
    if (!(area != 0) || !std::isfinite(area))
        return;
    double eye[3];
    m_camera.normalToEye(lit[0], lit[1], lit[2], eye);
    // Lit from both sides: seen from behind (clockwise on the screen), the reversed normal.
    if (area < 0) {
        for (double &e : eye)
            e = -e;
        std::swap(w[1], w[2]);
        area = -area;
    }
    const QRgb colour = greyPixel(fixedLightingGrey(eye));
    int firstColumn, lastColumn, firstRow, lastRow;
    if (!centreRange(std::min({w[0][0], w[1][0], w[2][0]}), std::max({w[0][0], w[1][0], w[2][0]}), m_edge,
                     firstColumn, lastColumn)
        || !centreRange(std::min({w[0][1], w[1][1], w[2][1]}), std::max({w[0][1], w[1][1], w[2][1]}), m_edge,
                        firstRow, lastRow))
        return;
    const bool owns[3] = {ownsEdgeCentres(w[1], w[2]), ownsEdgeCentres(w[2], w[0]), ownsEdgeCentres(w[0], w[1])};
    for (int row = firstRow; row <= lastRow; ++row) {
        const double py = row + 0.5;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const double px = column + 0.5;
            const double e[3] = {edgeFunction(w[1], w[2], px, py), edgeFunction(w[2], w[0], px, py),
                                 edgeFunction(w[0], w[1], px, py)};
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i)
                inside = e[i] > 0 || (e[i] == 0 && owns[i]);
            if (inside)
                plot(column, row, (e[0] * w[0][2] + e[1] * w[1][2] + e[2] * w[2][2]) / area, colour);
        }
    }
}

QRgb SoftwareRenderer::lineColour() const
{
    double eye[3];
    m_camera.normalToEye(m_currentNormal[0], m_currentNormal[1], m_currentNormal[2], eye);
    return greyPixel(fixedLightingGrey(eye));
}

void SoftwareRenderer::segment(const double *from, const double *to, QRgb colour)
{
    // Along the longer axis, one pixel for each centre the segment passes, the end point
    // left to the next segment.
    const int major = std::abs(to[0] - from[0]) >= std::abs(to[1] - from[1]) ? 0 : 1;
    const int minor = 1 - major;
    const double length = to[major] - from[major];
    if (length == 0)
        return;
    const double low = std::min(from[major], to[major]);
    const double high = std::max(from[major], to[major]);
    int first, last;
    // Centres in [low, high): the upper end is open.
    if (!centreRange(low, std::nextafter(high, low), m_edge, first, last))
        return;
    for (int i = first; i <= last; ++i) {
        const double t = (i + 0.5 - from[major]) / length;
        const double across = std::floor(from[minor] + t * (to[minor] - from[minor]));
        if (!(across >= 0 && across < double(m_edge)))
            continue;
        const double depth = from[2] + t * (to[2] - from[2]);
        if (major == 0)
            plot(i, int(across), depth, colour);
        else
            plot(int(across), i, depth, colour);
    }
}

void SoftwareRenderer::lineStrip(const float *xy, std::size_t count, float z)
{
    if (!isValid())
        return;
    const QRgb colour = lineColour();
    double previous[3];
    bool hasPrevious = false;
    for (std::size_t i = 0; i < count; ++i) {
        double point[3];
        // A point that is not finite breaks the strip.
        const bool usable = std::isfinite(xy[2 * i]) && std::isfinite(xy[2 * i + 1]) && std::isfinite(z)
                            && toWindow(xy[2 * i], xy[2 * i + 1], z, point);
        if (usable && hasPrevious)
            segment(previous, point, colour);
        if (usable)
            std::copy(point, point + 3, previous);
        hasPrevious = usable;
    }
}
