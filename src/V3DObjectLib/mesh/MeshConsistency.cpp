/*
 * Walks the triangles, vertices, edges and shells of a mesh and describes in text where their
 * pointers, indices and counts disagree. Links between records are tested from both ends: a
 * triangle's vertices must list it, and a vertex's live triangles must use it. One collector
 * passes through all the walks, so once it is full the later ones stop at their first test.
 * Triangle edges are examined only if the object has edges, and shells only if it has shells, so a
 * mesh still without them passes.
 */
#include "MeshConsistency.h"

#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <sstream>
#include <unordered_map>
#include <unordered_set>

// One walk per kind of record; each stops adding text once enough violations are known,
// since the first few say what went wrong and a broken mesh can have millions.

namespace {

// The limit is tested between steps, not inside add, so the text can run slightly over. With seven
// known, a triangle with a wrong index and repeated vertices brings the count to nine.
constexpr int MostViolations = 8;

class Violations
{
public:
    bool full() const { return m_count >= MostViolations; }
    // Counts one violation per call; the caller finishes the line, newline included.
    std::ostream &add()
    {
        ++m_count;
        return m_text;
    }
    std::string text() const { return m_text.str(); }

private:
    int m_count = 0;
    std::ostringstream m_text;
};

bool isLive(const StlTriangle *t) { return t && !t->isDeleted(); }

bool listsTriangle(const StlVertex &v, const StlTriangle *t)
{
    for (std::uint32_t k = 0; k < v.triangleCount(); ++k)
        if (v.triangleAt(k) == t)
            return true;
    return false;
}

// The edge walk skips Retired edges before asking, so there an edge without triangles is a
// violation whatever its kind.
bool kindAgreesWithCount(EdgeKind kind, std::uint32_t count)
{
    switch (count) {
    case 0: return kind == EdgeKind::Retired;
    case 1: return kind == EdgeKind::Border;
    case 2: return kind == EdgeKind::Regular || kind == EdgeKind::Crease;
    default: return kind == EdgeKind::NonManifold;
    }
}

void checkTriangleEdges(const StlTriangle &t, std::uint32_t i, Violations &found)
{
    // Each slot reports its first failure only, and the null test has to lead because the others
    // use the edge. Slot 2 wraps round: its edge must join vertices 2 and 0.
    for (int slot = 0; slot < 3 && !found.full(); ++slot) {
        const StlEdge *e = t.edge(slot);
        if (!e) {
            found.add() << "triangle " << i << ": no edge in slot " << slot << '\n';
        } else if (e->isRetired()) {
            found.add() << "triangle " << i << ": edge in slot " << slot << " is Retired\n";
        } else if (!e->hasVertex(t.vertex(slot)) || !e->hasVertex(t.vertex((slot + 1) % 3))) {
            found.add() << "triangle " << i << ": edge in slot " << slot << " does not join its vertices\n";
        } else if (!e->holdsTriangle(&t)) {
            found.add() << "triangle " << i << ": edge in slot " << slot << " does not list it\n";
        }
    }
}

void checkTriangles(const StlObject &object, bool withEdges, Violations &found)
{
    std::uint32_t live = 0;
    for (std::uint32_t i = 0; i < object.triangleCount() && !found.full(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        if (!t) {
            found.add() << "triangle " << i << ": null entry\n";
            continue;
        }
        // Deleted triangles keep their place in the array, so their index is tested too, before
        // they are skipped.
        if (t->index() != static_cast<int>(i))
            found.add() << "triangle " << i << ": index " << t->index() << '\n';
        if (t->isDeleted())
            continue;
        ++live;
        const StlVertex *v[3] = {t->vertex(0), t->vertex(1), t->vertex(2)};
        // Must come before the list test below, which dereferences all three vertices.
        if (!v[0] || !v[1] || !v[2] || v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) {
            found.add() << "triangle " << i << ": vertices missing or repeated\n";
            continue;
        }
        for (int slot = 0; slot < 3; ++slot)
            if (!listsTriangle(*v[slot], t) && !found.full())
                found.add() << "triangle " << i << ": vertex in slot " << slot << " does not list it\n";
        if (withEdges)
            checkTriangleEdges(*t, i, found);
    }
    // A full collector ends the loop early, and the partial count would then report a mismatch
    // that is not there.
    if (!found.full() && live != object.liveTriangleCount())
        found.add() << "live count " << object.liveTriangleCount() << ", live triangles " << live << '\n';
}

void checkVertices(const StlObject &object, Violations &found)
{
    const auto &vertices = object.vertices();
    std::unordered_set<const StlTriangle *> seen;
    for (std::size_t i = 0; i < vertices.size() && !found.full(); ++i) {
        const StlVertex *v = vertices[i];
        if (!v) {
            found.add() << "vertex " << i << ": null entry\n";
            continue;
        }
        if (v->index() != static_cast<int>(i))
            found.add() << "vertex " << i << ": index " << v->index() << '\n';
        seen.clear();
        for (std::uint32_t k = 0; k < v->triangleCount() && !found.full(); ++k) {
            const StlTriangle *t = v->triangleAt(k);
            // Deleted triangles may remain in a vertex's list, so they are neither tested nor
            // counted as repeats.
            if (!isLive(t))
                continue;
            if (t->vertex(0) != v && t->vertex(1) != v && t->vertex(2) != v)
                found.add() << "vertex " << i << ": lists triangle " << t->index() << ", which does not use it\n";
            else if (!seen.insert(t).second)
                found.add() << "vertex " << i << ": lists triangle " << t->index() << " twice\n";
        }
    }
}

void checkEdges(const StlObject &object, Violations &found)
{
    StlEdge *const *edges = object.edgeArray();
    std::unordered_set<const StlTriangle *> seen;
    for (std::uint32_t i = 0; i < object.edgeCount() && !found.full(); ++i) {
        const StlEdge *e = edges[i];
        if (!e) {
            found.add() << "edge " << i << ": null entry\n";
            continue;
        }
        if (e->isRetired())
            continue;
        // The count includes deleted triangles still listed, and the walk below holds them to the
        // same rules as live ones.
        if (!kindAgreesWithCount(e->kind(), e->triangleCount()))
            found.add() << "edge " << i << ": kind " << static_cast<int>(e->kind()) << " with "
                        << e->triangleCount() << " triangles\n";
        seen.clear();
        for (std::uint32_t k = 0; k < e->triangleCount() && !found.full(); ++k) {
            const StlTriangle *t = e->triangleAt(static_cast<int>(k));
            if (!t)
                found.add() << "edge " << i << ": null triangle entry\n";
            else if (t->edgeIndex(e) < 0)
                found.add() << "edge " << i << ": lists triangle " << t->index() << ", which does not name it\n";
            else if (!seen.insert(t).second)
                found.add() << "edge " << i << ": lists triangle " << t->index() << " twice\n";
        }
    }
}

// Checks one shell's two triangle lists together and enters each triangle that points back at the
// shell in owner, which the caller shares between shells.
void checkShell(const StlShell &shell, std::size_t s, std::unordered_map<const StlTriangle *, const StlShell *> &owner,
                Violations &found)
{
    if (shell.isRemoved())
        found.add() << "shell " << s << ": removed but listed\n";
    std::uint32_t live = 0;
    int marked = 0;
    for (const StlShell::TriangleList *list : {&shell.triangles(), &shell.invertedTriangles()})
        for (const StlTriangle *t : *list) {
            if (!isLive(t) || found.full())
                continue;
            // Counts listings, not distinct triangles: if a shell of 10 lists one of them twice,
            // live reaches 11 and the count is reported as well as the repeat.
            ++live;
            marked += t->isMarked() ? 1 : 0;
            // A triangle pointing elsewhere is not entered in owner, so it is also reported as in
            // no shell unless its own shell lists it. With this test first, the insertion below
            // fails only for a repeat within this shell, be it in one list or across both.
            if (t->shell() != &shell)
                found.add() << "shell " << s << ": lists triangle " << t->index() << ", which points elsewhere\n";
            else if (!owner.emplace(t, &shell).second)
                found.add() << "shell " << s << ": lists triangle " << t->index() << " twice\n";
        }
    if (!found.full() && live != shell.triangleCount())
        found.add() << "shell " << s << ": count " << shell.triangleCount() << ", live triangles " << live << '\n';
    if (!found.full() && marked != shell.markedCount())
        found.add() << "shell " << s << ": marked count " << shell.markedCount() << ", marked triangles " << marked
                    << '\n';
}

void checkShells(const StlObject &object, Violations &found)
{
    std::unordered_map<const StlTriangle *, const StlShell *> owner;
    const auto &shells = object.shells();
    for (std::size_t s = 0; s < shells.size() && !found.full(); ++s)
        checkShell(*shells[s], s, owner, found);
    // Needs owner complete, so it runs after every shell has been walked; a triangle of a later
    // shell would otherwise seem to have none.
    for (std::uint32_t i = 0; i < object.triangleCount() && !found.full(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        if (isLive(t) && !owner.count(t))
            found.add() << "triangle " << i << ": in no shell\n";
    }
}

} // namespace

std::string checkMeshConsistency(const StlObject &object)
{
    Violations found;
    checkTriangles(object, object.edgeCount() > 0, found);
    checkVertices(object, found);
    checkEdges(object, found);
    if (!object.shells().empty())
        checkShells(object, found);
    return found.text();
}
