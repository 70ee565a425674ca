/*
 * Each override returns a public field as it stands, so a test changes an answer by assigning that
 * field; the two pointers are borrowed, not owned, and null until set.
 */
#pragma once

#include "OutlineOwner.h"

// An owner surface whose answers the test sets.
struct FakeOutlineOwner : SupportGen::OutlineOwner {
    Point3d upper;
    Point3d lower;
    const StlVertex *lowest = nullptr;
    const StlTriangle *topDown = nullptr;
    double diamondWidth = 6;

    Point3d upperReferencePoint() const override { return upper; }
    Point3d lowerReferencePoint() const override { return lower; }
    const StlVertex *lowestVertex() const override { return lowest; }
    const StlTriangle *topDownTriangle() const override { return topDown; }
    double baseDiamondWidth() const override { return diamondWidth; }
};
