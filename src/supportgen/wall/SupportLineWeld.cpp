#include "SupportLine.h"

#include "BaseLinePoint.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "StlVertex.h"

#include <memory>

namespace SupportGen {

namespace {

// The column's vertex at the point, made and appended when it has none. A point given to
// two columns becomes two vertices: each column owns its own. A vertex made `onColumn`
// counts as lying on the column's XY wherever it is.
SlaVertex *weldVertex(const Point3d &point, BaseLinePoint *column, bool onColumn = false)
{
    if (SlaVertex *found = column->findVertex(point))
        return found;
    auto vertex = std::make_unique<SlaVertex>(point);
    if (onColumn)
        vertex->setFlag(false);
    vertex->setColumn(column);
    column->addVertex(vertex.get());
    return vertex.release();
}

bool isDegenerate(const Point3d &p, const Point3d &q, const Point3d &r)
{
    return StlVertex::isAt(p, q) || StlVertex::isAt(q, r) || StlVertex::isAt(r, p);
}

} // namespace

SlaTriangle *SupportLine::weldTriangle(const Point3d &p, const Point3d &q, const Point3d &r, BaseLinePoint *columnP,
                                       BaseLinePoint *columnQ, BaseLinePoint *columnR)
{
    if (isDegenerate(p, q, r))
        return nullptr;
    SlaVertex *v0 = weldVertex(p, columnP);
    SlaVertex *v1 = weldVertex(q, columnQ);
    SlaVertex *v2 = weldVertex(r, columnR);
    return new SlaTriangle(v0, v1, v2);
}

SlaTriangle *SupportLine::weldColumnTriangle(const Point3d &p, const Point3d &q, const Point3d &r,
                                             BaseLinePoint *column)
{
    return weldTriangle(p, q, r, column, column, column);
}

SlaTriangle *SupportLine::weldTeethTriangle(const Point3d &p, const Point3d &q, const Point3d &r,
                                            BaseLinePoint *columnP, BaseLinePoint *columnQ, BaseLinePoint *columnR)
{
    if (isDegenerate(p, q, r))
        return nullptr;
    SlaVertex *v0 = weldVertex(p, columnP, true);
    SlaVertex *v1 = weldVertex(q, columnQ, true);
    SlaVertex *v2 = weldVertex(r, columnR, true);
    return new SlaTriangle(v0, v1, v2);
}

} // namespace SupportGen
