/*
 * Answers an object's mesh counts, check flags and measures, whether it holds its own mesh or is a
 * virtual copy. Each getter asks countSource() first: a non-null source is put the same question,
 * and null sends the call to this object's own data. Nothing is stored here, so a change in the
 * source shows at once in its virtual copies. Only the bounding box corners pass through
 * m_transform on the way out.
 */
#include "ObjectEx.h"

#include "LengthUnits.h"

// The virtual counts and diagnostic flags. A virtual copy owns no mesh and answers each
// from its source, one level deep and unchanged by its transform; an actual object answers
// as the mesh core does. The measures in the unit shown come last.

std::uint32_t ObjectEx::liveTriangleCount() const
{
    // The StlObject:: qualifier is needed: an unqualified call would come back to this override
    // and recurse without end.
    return countSource() ? countSource()->liveTriangleCount() : StlObject::liveTriangleCount();
}

std::uint32_t ObjectEx::vertexCount() const
{
    return countSource() ? countSource()->vertexCount() : StlObject::vertexCount();
}

int ObjectEx::overlapCount() const
{
    return countSource() ? countSource()->overlapCount() : StlObject::overlapCount();
}

int ObjectEx::intersectionCount() const
{
    return countSource() ? countSource()->intersectionCount() : StlObject::intersectionCount();
}

bool ObjectEx::isNormalsChecked() const
{
    return countSource() ? countSource()->isNormalsChecked() : StlObject::isNormalsChecked();
}

bool ObjectEx::isBadEdgesChecked() const
{
    return countSource() ? countSource()->isBadEdgesChecked() : StlObject::isBadEdgesChecked();
}

bool ObjectEx::isHolesChecked() const
{
    return countSource() ? countSource()->isHolesChecked() : StlObject::isHolesChecked();
}

// updateDiagnostics() skips a check whose flag is already true, so on a virtual copy the source's
// flags decide which checks run.
bool ObjectEx::isShellsChecked() const
{
    return countSource() ? countSource()->isShellsChecked() : StlObject::isShellsChecked();
}

bool ObjectEx::isIntersectionsChecked() const
{
    return countSource() ? countSource()->isIntersectionsChecked() : StlObject::isIntersectionsChecked();
}

bool ObjectEx::isDiagnosticsComplete() const
{
    return countSource() ? countSource()->isDiagnosticsComplete() : StlObject::isDiagnosticsComplete();
}

bool ObjectEx::hasProblems() const
{
    return countSource() ? countSource()->hasProblems() : StlObject::hasProblems();
}

// pickHoleEdge() sizes its first selection buffer from this: 10 bad edges give 10 * 5 + 50 = 100
// names. A virtual copy must report its source's count, since the source's hole edges are what it
// draws.
int ObjectEx::badEdgeCount() const
{
    return countSource() ? countSource()->badEdgeCount() : StlObject::badEdgeCount();
}

int ObjectEx::nearBadEdgeCount() const
{
    return countSource() ? countSource()->nearBadEdgeCount() : StlObject::nearBadEdgeCount();
}

std::uint32_t ObjectEx::edgeCount() const
{
    return countSource() ? countSource()->edgeCount() : StlObject::edgeCount();
}

int ObjectEx::validEdgeCount() const
{
    return countSource() ? countSource()->validEdgeCount() : StlObject::validEdgeCount();
}

int ObjectEx::validVertexCount() const
{
    return countSource() ? countSource()->validVertexCount() : StlObject::validVertexCount();
}

int ObjectEx::usedVertexCount() const
{
    return countSource() ? countSource()->usedVertexCount() : StlObject::usedVertexCount();
}

int ObjectEx::holeCount() const
{
    return countSource() ? countSource()->holeCount() : StlObject::holeCount();
}

// updateFixedState() tests this count, not holeCount().
int ObjectEx::validHoleCount() const
{
    return countSource() ? countSource()->validHoleCount() : StlObject::validHoleCount();
}

int ObjectEx::noiseShellCount() const
{
    return countSource() ? countSource()->noiseShellCount() : StlObject::noiseShellCount();
}

int ObjectEx::invertedTriangleCount() const
{
    return countSource() ? countSource()->invertedTriangleCount() : StlObject::invertedTriangleCount();
}

double ObjectEx::areaIn(bool inDisplayUnit) const
{
    // The source gets the flag and converts by itself; converting its answer again here would
    // apply the unit twice. The 2 is the power of length in an area.
    return countSource() ? countSource()->areaIn(inDisplayUnit) : toDisplayUnit(area(), inDisplayUnit, 2);
}

double ObjectEx::volumeIn(bool inDisplayUnit) const
{
    return countSource() ? countSource()->volumeIn(inDisplayUnit) : toDisplayUnit(volume(), inDisplayUnit, 3);
}

namespace {

Point3d cornerInDisplayUnit(const Point3d &corner, bool inDisplayUnit)
{
    return {toDisplayUnit(corner.x, inDisplayUnit, 1), toDisplayUnit(corner.y, inDisplayUnit, 1),
            toDisplayUnit(corner.z, inDisplayUnit, 1)};
}

} // namespace

void ObjectEx::boundingBoxMinIn(Point3d &out, bool inDisplayUnit) const
{
    Point3d corner = m_boundingBoxMin;
    if (const ObjectEx *source = countSource()) {
        source->boundingBoxMinIn(corner, false);
        // The corner was fetched with false because the transform works on unconverted lengths.
        // With x = 5 and a shift of 10, mapping gives 15, which is then converted once; converting
        // first would add an unconverted 10.
        corner = m_transform.map(corner);
    }
    out = cornerInDisplayUnit(corner, inDisplayUnit);
}

void ObjectEx::boundingBoxMaxIn(Point3d &out, bool inDisplayUnit) const
{
    Point3d corner = m_boundingBoxMax;
    if (const ObjectEx *source = countSource()) {
        source->boundingBoxMaxIn(corner, false);
        // Mapped before conversion, as for the minimum corner.
        corner = m_transform.map(corner);
    }
    out = cornerInDisplayUnit(corner, inDisplayUnit);
}
