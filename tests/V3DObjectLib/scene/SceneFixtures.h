#pragma once

#include "MeshShapes.h"
#include "ObjectColorSettings.h"
#include "ObjectEx.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A scene object whose protected state the tests may read and set.
class SceneTestObject : public ObjectEx
{
public:
    using ObjectEx::m_borderEdges;
    using ObjectEx::m_busy;
    using ObjectEx::m_calcTaskLock;
    using ObjectEx::m_calculating;
    using ObjectEx::m_displayDirty;
    using ObjectEx::m_hoverPoint;
    using ObjectEx::m_intersectionsChecked;
    using ObjectEx::m_isVirtual;
    using ObjectEx::m_sliceDisplayDirty;
    using ObjectEx::m_visible;
};

// The shape built into a new scene object as an import builds it: edges, shells, box,
// area and volume.
inline std::unique_ptr<SceneTestObject> importedObject(const MeshShape &shape)
{
    auto object = std::make_unique<SceneTestObject>();
    MeshShapes::buildImported(*object, shape);
    return object;
}

// The colour settings a test asks for, for as long as it lives; then the settings store's
// absence again.
class ScopedColorSetting
{
public:
    explicit ScopedColorSetting(ObjectColorQuery query) { installObjectColorQuery(query); }
    ~ScopedColorSetting() { installObjectColorQuery(nullptr); }
    ScopedColorSetting(const ScopedColorSetting &) = delete;
    ScopedColorSetting &operator=(const ScopedColorSetting &) = delete;
};

inline void expectNearPoint(const Point3d &actual, const Point3d &expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The positions of the object's vertices in order.
inline std::vector<Point3d> vertexPositions(const StlObject &object)
{
    std::vector<Point3d> positions;
    for (const StlVertex *v : object.vertices())
        positions.push_back(v->position());
    return positions;
}
