#pragma once

#include "WallLattice.h"

#include <cstddef>
#include <vector>

namespace SupportGen {

class BaseLinePoint;
class SlaTriangle;

// The heights at which a post's junction side is divided: the post's bottom there, every
// height where a lattice piece meets the junction's column, and the top of the top beam.
// Each entry says whether the side below it, from the entry before, borders an opening of
// the lattice. Kept strictly increasing: a height within SameHeight of the one before is
// that height, and one below it (pieces of the lattice that overlap at the column) goes in
// its place in height order, the sides it splits no longer bordering an opening, so that
// every height stays and no strip triangle turns over.
class PostLadder
{
public:
    static constexpr double SameHeight = 1e-6;

    void append(double z, bool openingBelow);
    std::size_t size() const { return m_heights.size(); }
    double height(std::size_t i) const { return m_heights[i]; }
    bool openingBelow(std::size_t i) const { return m_openingBelow[i]; }
    const std::vector<double> &heights() const { return m_heights; }

private:
    std::vector<double> m_heights;
    std::vector<bool> m_openingBelow;
};

// The solid posts that close a lattice line outside its end junctions: vertical strips
// from the bottom (the platform, or the bottom beam on the object) to the top of the top
// beam. The outer side is one straight edge; the junction side is divided by the ladder, so
// that post and lattice share their vertices there.
//
// The lattice at a junction column is a sequence of pieces and openings: from a first
// height (with an opening or a piece below it), gaps that alternate between the two. The
// posts differ only in where that sequence starts and which gaps it repeats; one walk turns
// it into a ladder between the post's floor (the bottom beam's top) and its top.
class WallPost
{
public:
    WallPost(std::vector<SlaTriangle *> &out, const WallLattice &lattice, double baseHeight);

    // The post from the line's first point to its first junction.
    void buildStartPost(BaseLinePoint *head, BaseLinePoint *firstJunction);
    // The post from the end junction to the line's last point, `endDistance` from the
    // junction point before the end junction: variant A measures the lattice's phase from
    // that junction, variant B from the next one, w - endDistance away.
    void buildEndPostA(BaseLinePoint *end, BaseLinePoint *last, double endDistance);
    void buildEndPostB(BaseLinePoint *end, BaseLinePoint *last, double endDistance);

    // The strip between the outer column's edge from zBot to zTop and the ladder on the
    // junction column: bottom, outer side and top are outline edges, and every ladder side
    // that borders an opening. Nothing for a ladder of fewer than two entries. Mirrored:
    // the ladder's column comes first along the line.
    void emitPostStrip(const PostLadder &ladder, double zBot, double zTop, BaseLinePoint *outer,
                       BaseLinePoint *junction);
    void emitPostStripMirrored(const PostLadder &ladder, double zBot, double zTop, BaseLinePoint *junction,
                               BaseLinePoint *outer);

    // The lattice pieces crossing a junction column.
    struct ColumnPieces
    {
        double first;      // the first height where a piece begins or ends
        bool openingBelow; // below `first` lies an opening (else a piece)
        double gaps[4];    // then, in turn, the other kind, the first kind again ...
        int gapCount;
    };
    // The ladder of a junction column from `bottom` over the pieces above `floor` to the
    // top beam's bottom `top`, closed with `topOfBeam`: the floor appears where it lies in an
    // opening, the top where the top beam meets an opening.
    PostLadder ladder(const ColumnPieces &pieces, double bottom, double floor, double top, double topOfBeam) const;

    // The pieces at the first junction, and at an end junction d from the junction whose
    // phase it follows (d' = w - d from the other): the junction before it, or the next.
    ColumnPieces piecesAtStart() const;
    ColumnPieces piecesAtEnd(double d, double dOther, bool fromJunctionBefore) const;

private:
    void buildEndPost(BaseLinePoint *end, BaseLinePoint *last, double d, double dOther, bool fromJunctionBefore);
    PostLadder ladderAt(BaseLinePoint *junction, BaseLinePoint *outer, const ColumnPieces &pieces) const;
    void emitStrip(const PostLadder &ladder, double zBot, double zTop, BaseLinePoint *outer, BaseLinePoint *junction,
                   bool mirrored);

    std::vector<SlaTriangle *> &m_out;
    const WallLattice &m_lattice;
    double m_baseHeight;
};

} // namespace SupportGen
