#pragma once

#include "Point3d.h"

#include <QString>

#include <array>
#include <vector>

// The corner, edge and face graph of an axis-aligned box, used to find the
// faces that look at the viewer and the edges to write dimensions along.
//
// Numbering, from min = c0 and max = c7:
//   corners  c0 min, c1 +x, c2 +y, c3 +x+y, c4 +z, c5 +x+z, c6 +y+z, c7 max
//   edges    e0 c0-c1, e1 c0-c2, e2 c1-c3, e3 c2-c3, e4 c4-c5, e5 c4-c6,
//            e6 c5-c7, e7 c6-c7, e8 c0-c4, e9 c1-c5, e10 c2-c6, e11 c3-c7
//   faces    f0 -y, f1 -x, f2 -z, f3 +x, f4 +y, f5 +z
// The graph points into itself, so a gizmo is neither copied nor moved.
class BoxGizmo
{
public:
    class Edge;
    class Face;

    class Corner
    {
    public:
        explicit Corner(const Point3d &p) : point_(p) {}

        const Point3d &point() const { return point_; }
        // The first three edges attached; std::out_of_range with fewer.
        std::array<const Edge *, 3> edges() const;
        std::vector<const Face *> faces() const { return {faces_.begin(), faces_.end()}; }

        void addEdge(Edge *edge) { edges_.push_back(edge); }
        void addFace(Face *face) { faces_.push_back(face); }

    private:
        Point3d point_;
        std::vector<Edge *> edges_;
        std::vector<Face *> faces_;
    };

    class Edge
    {
    public:
        // Attaches the edge to both corners.
        Edge(Corner *first, Corner *second);
        Edge(const Edge &) = delete;
        Edge &operator=(const Edge &) = delete;

        // i is 0 or 1; std::out_of_range otherwise.
        const Corner *corner(int i) const { return corners_.at(i); }
        // The faces found by collectFaces, null before.
        const Face *face(int i) const { return faces_.at(i); }

        Point3d midpoint() const { return (corners_[0]->point() + corners_[1]->point()) * 0.5; }
        double length() const { return corners_[0]->point().distance(corners_[1]->point()); }
        // "X", "Y" or "Z" for an edge parallel to that axis, else empty.
        QString axisName() const;

        // Finds the faces of the first corner that hold this edge; returns
        // their count.
        int collectFaces();

    private:
        std::array<const Corner *, 2> corners_;
        std::array<const Face *, 2> faces_ = {};
    };

    class Face
    {
    public:
        // Corners in order around the face; attaches the face to each of them.
        Face(Corner *c0, Corner *c1, Corner *c2, Corner *c3);
        Face(const Face &) = delete;
        Face &operator=(const Face &) = delete;

        void setEdges(const Edge *e0, const Edge *e1, const Edge *e2, const Edge *e3)
        {
            edges_ = {e0, e1, e2, e3};
        }
        void setNormal(const Point3d &n) { normal_ = n; }

        // Outward, unit length.
        const Point3d &normal() const { return normal_; }
        // i is 0 to 3; std::out_of_range otherwise.
        const Corner *corner(int i) const { return corners_.at(i); }
        const Edge *edge(int i) const { return edges_.at(i); }
        bool hasEdge(const Edge *e) const;

    private:
        std::array<const Corner *, 4> corners_;
        std::array<const Edge *, 4> edges_ = {};
        Point3d normal_;
    };

    // The caller keeps the two corners; the gizmo builds its own eight.
    BoxGizmo(const Corner &minCorner, const Corner &maxCorner);
    BoxGizmo(const BoxGizmo &) = delete;
    BoxGizmo &operator=(const BoxGizmo &) = delete;

    const std::array<Face, 6> &faces() const { return faces_; }
    static constexpr int faceCount() { return 6; }
    const std::array<Edge, 12> &edges() const { return edges_; }

    // For each pair, the first edge of the first face that the second face also
    // has, or null. Always returns 1.
    static int sharedEdges(const Face &a, const Face &b, const Face &c, const Edge *&ab,
                           const Edge *&bc, const Edge *&ca);

    // The corner where the three faces meet: an end of the edge shared by a and
    // b that is one of c's corners, or null.
    static const Corner *commonCorner(const Face &c, const Face &a, const Face &b);

private:
    std::array<Corner, 8> corners_;
    std::array<Edge, 12> edges_;
    std::array<Face, 6> faces_;
};
