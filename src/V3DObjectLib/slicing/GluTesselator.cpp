/*
 * Splits a set of rings into triangles with the GLU tessellator. run copies the ring points into
 * vertices, then hands GLU each finite point together with its index there. GLU answers through
 * the callbacks, which reach the object by the polygon data pointer and append to indices and,
 * where it needs a new point, to vertices. No exception may cross GLU's C code, so the callbacks
 * record an allocation failure in m_outOfMemory and run throws once GLU has returned.
 */
#include "GluTesselator.h"

#include "VLOG.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// GLU carries a vertex's index as its data pointer, one up, so that no index is null
// (GLU takes a null result of the combine callback for a missing one).
void *dataOf(std::size_t index)
{
    // Index 0 travels as 1 and index 6 as 7; indexOf takes the one off again.
    return reinterpret_cast<void *>(static_cast<std::uintptr_t>(index) + 1);
}

std::int32_t indexOf(void *data)
{
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(data) - 1);
}

struct TessDeleter
{
    void operator()(GLUtesselator *tess) const { gluDeleteTess(tess); }
};


} // namespace

struct GluTesselator::Callbacks
{
    static void GLAPIENTRY begin(GLenum, void *) {}
    static void GLAPIENTRY end(void *) {}
    // Its presence alone makes GLU emit independent triangles only.
    static void GLAPIENTRY edgeFlag(GLboolean, void *) {}

    static void GLAPIENTRY vertex(void *vertexData, void *polygonData)
    {
        auto *self = static_cast<GluTesselator *>(polygonData);
        try {
            // With independent triangles only, each three indices in a row form one triangle.
            self->indices.push_back(indexOf(vertexData));
        } catch (const std::bad_alloc &) {
            self->m_outOfMemory = true;
        }
    }

    static void GLAPIENTRY combine(GLdouble coords[3], void *neighbours[4], GLfloat[4], void **outData,
                                   void *polygonData)
    {
        auto *self = static_cast<GluTesselator *>(polygonData);
        try {
            // The new point goes behind the points already there, so indices handed out earlier
            // stay valid even if the vector reallocates.
            self->vertices.emplace_back(coords[0], coords[1], coords[2]);
            *outData = dataOf(self->vertices.size() - 1);
        } catch (const std::bad_alloc &) {
            self->m_outOfMemory = true;
            *outData = neighbours[0];
        }
    }

    static void GLAPIENTRY error(GLenum code, void *polygonData)
    {
        if (code == GLU_OUT_OF_MEMORY) {
            static_cast<GluTesselator *>(polygonData)->m_outOfMemory = true;
            return;
        }
        // Other errors are only logged: run then returns normally with whatever triangles were
        // emitted.
        VLOG_AT(VLOG::Warn) << "GluTesselator: GLU error" << code
                            << reinterpret_cast<const char *>(gluErrorString(code));
    }
};

GluTesselator::GluTesselator(const std::vector<std::vector<Point3d>> &ringList, int rule)
    : windingRule(rule), rings(ringList)
{
}

void GluTesselator::run()
{
    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess)
        throw std::runtime_error("Creation of tesselation object failed.");
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, windingRule);
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&Callbacks::begin));
    gluTessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&Callbacks::end));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&Callbacks::error));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&Callbacks::edgeFlag));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&Callbacks::vertex));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&Callbacks::combine));

    // Cleared so that a failure in an earlier run does not make this one throw.
    m_outOfMemory = false;
    std::size_t total = 0;
    for (const auto &ring : rings)
        total += ring.size();
    vertices.reserve(vertices.size() + total);
    // Points of this run start behind those already stored. With 4 present and rings of 3 and 4
    // points, the rings get indices 4 to 6 and 7 to 10.
    const std::size_t first = vertices.size();
    for (const auto &ring : rings)
        vertices.insert(vertices.end(), ring.begin(), ring.end());

    // GLU reads the coordinates from the rings, which do not move while it works.
    gluTessBeginPolygon(tess.get(), this);
    std::size_t index = first;
    for (const auto &ring : rings) {
        gluTessBeginContour(tess.get());
        for (const Point3d &p : ring) {
            // A point that is not finite is withheld from GLU but still counted, since it was
            // copied into vertices too; otherwise every later index would be one off.
            if (isFinite(p))
                gluTessVertex(tess.get(), const_cast<GLdouble *>(&p.x), dataOf(index));
            ++index;
        }
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());
    tess.reset();
    if (m_outOfMemory)
        throw std::bad_alloc();
}
