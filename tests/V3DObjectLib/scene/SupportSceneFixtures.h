#pragma once

#include "LengthUnits.h"
#include "SceneFixtures.h"
#include "SlaSupport.h"

#include <memory>
#include <string>

// A scene object whose support state the support tests may read and replace.
class SupportSceneObject : public SceneTestObject
{
public:
    using ObjectEx::m_currentSupportSurfaceId;
    using ObjectEx::m_selectedSupportSurfaces;

    SlaSupport &set() { return *supportSet(); }
    // As if the mesh part had none: the operations guarded against that case are tested so.
    void dropSupportSet()
    {
        delete m_supportSet;
        m_supportSet = nullptr;
    }
};

// `count` boxes of 2 × 2 × 2 mm standing 5 mm above the platform, 4 mm apart along x, as
// an import builds them, with an octree and the name "boxes": one downward surface of
// 4 mm² under each box.
inline std::unique_ptr<SupportSceneObject> floatingBoxes(int count)
{
    MeshShape shape;
    for (int k = 0; k < count; ++k)
        MeshShapes::append(shape, MeshShapes::box({6.0 * k, 0, 5}, {6.0 * k + 2, 2, 7}));
    auto object = std::make_unique<SupportSceneObject>();
    MeshShapes::buildImported(*object, shape);
    object->rebuildOctree();
    object->setName(QStringLiteral("boxes"));
    return object;
}

// The unit in force while it lives: millimetres, or inches; millimetres again after.
class ScopedLengthUnit
{
public:
    explicit ScopedLengthUnit(bool millimetres) { setUnit(millimetres); }
    ~ScopedLengthUnit() { setUnit(true); }
    ScopedLengthUnit(const ScopedLengthUnit &) = delete;
    ScopedLengthUnit &operator=(const ScopedLengthUnit &) = delete;
};

// The surface index a "Support Parameter:" line leaves out ("Selection Angle", "Surface
// Filter").
constexpr int NoSurfaceIndex = -99;

// A logged setter's line as its items read, joined by blanks: the name with its colon, the
// value, "; ID:" and the index unless there is none, then "####".
inline std::string supportParameterLine(const char *name, const QString &value, int index)
{
    QString line = QStringLiteral("Support Parameter: %1:  %2 ").arg(QLatin1String(name), value);
    if (index != NoSurfaceIndex)
        line += QStringLiteral("; ID:  %1 ").arg(index);
    return (line + QStringLiteral(" ####")).toStdString();
}
