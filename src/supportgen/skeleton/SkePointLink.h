#pragma once

#include "RecordPool.h"
#include "SkePoint.h"
#include "VLinkList.h"

#include <cstdint>

namespace SupportGen {

// One corner of a closed 2D loop of the support model: a node of a circular doubly
// linked list over the region's points. Loops run clockwise around a region and
// counter-clockwise around its holes; any link names its loop. Several links may carry
// the same point (bridges and splits duplicate corners).
//
// Besides the point, a link keeps the corner's shape for the triangulation: whether the
// loop turns left there, the cosine of the angle between the directions to the previous
// and the next point (1 a spike, -1 a straight run), and a running index (31 bits).
// Links come from a record pool, as their points do.
class SkePointLink : public BaseType::VLinkList<SkePoint>, public PooledRecord<SkePointLink>
{
public:
    // No next or previous, no turn, index 0, corner 0.
    explicit SkePointLink(SkePoint *point) : VLinkList(point) {}

    SkePoint *point() const { return item(); }
    // Every node of a loop of links is a link.
    SkePointLink *nextLink() const { return static_cast<SkePointLink *>(next()); }
    SkePointLink *previousLink() const { return static_cast<SkePointLink *>(previous()); }

    bool isLeftTurn() const { return m_word & LeftTurnBit; }
    void setLeftTurn(bool on) { m_word = on ? (m_word | LeftTurnBit) : (m_word & ~LeftTurnBit); }
    // Keeps the low 31 bits of index.
    std::uint32_t runningIndex() const { return m_word >> 1; }
    void setRunningIndex(std::uint32_t index) { m_word = (index << 1) | (m_word & LeftTurnBit); }

    double corner() const { return m_corner; }
    void setCorner(double corner) { m_corner = corner; }

private:
    static constexpr std::uint32_t LeftTurnBit = 1;

    std::uint32_t m_word = 0;
    double m_corner = 0;
};

} // namespace SupportGen
