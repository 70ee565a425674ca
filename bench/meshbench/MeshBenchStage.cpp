/*
 * Turns flag texts into checked values, measures a mesh's bounding box for the stages, and holds
 * the table of stages. Parsers that need limits are made by functions that return a closure with
 * the limits captured, so each row of the table carries its own. A parser answers nullopt to
 * refuse a text, and the list parser builds on the single-number one. The table is built on the
 * first request and shared from then on.
 */
#include "MeshBenchStage.h"

#include "MeshBenchStages.h"
#include "ObjectEx.h"
#include "StlObject.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string localText(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

// Success needs a value of its own, the monostate, because an empty answer means refusal.
// "--name=" carries an empty text rather than none, so it is refused too.
std::optional<std::monostate> parseNoValue(const MeshBenchValueText &text)
{
    if (text)
        return std::nullopt;
    return std::monostate();
}

std::function<std::optional<double>(const MeshBenchValueText &)> parseNumberIn(double low, double high)
{
    return [low, high](const MeshBenchValueText &text) -> std::optional<double> {
        if (!text)
            return std::nullopt;
        bool ok = false;
        const double number = text->toDouble(&ok); // C notation whatever the locale
        if (!ok || !std::isfinite(number) || number < low || number > high)
            return std::nullopt;
        return number;
    };
}

std::function<std::optional<int>(const MeshBenchValueText &)> parseOptionalIntegerIn(int low, int high, int fallback)
{
    return [low, high, fallback](const MeshBenchValueText &text) -> std::optional<int> {
        // The fallback is returned without a check against low and high. An empty text after "="
        // is not this case: toInt fails on it and the flag is refused.
        if (!text)
            return fallback;
        bool ok = false;
        const int number = text->toInt(&ok);
        if (!ok || number < low || number > high)
            return std::nullopt;
        return number;
    };
}

std::function<std::optional<std::vector<double>>(const MeshBenchValueText &)>
parseNumberListIn(std::vector<std::size_t> counts, double low, double high)
{
    const auto parseOne = parseNumberIn(low, high);
    return [counts = std::move(counts), parseOne](const MeshBenchValueText &text) -> std::optional<std::vector<double>> {
        if (!text)
            return std::nullopt;
        const QStringList parts = text->split(QLatin1Char(','));
        // With counts {1, 3}, "2" and "1,2,3" pass and "1,2" is refused. Empty parts are counted,
        // so "1,,3" gets past this test and fails at its middle part below.
        if (std::find(counts.begin(), counts.end(), static_cast<std::size_t>(parts.size())) == counts.end())
            return std::nullopt;
        std::vector<double> numbers;
        for (const QString &part : parts) {
            const std::optional<double> number = parseOne(part);
            if (!number)
                return std::nullopt;
            numbers.push_back(*number);
        }
        return numbers;
    };
}

Point3d meshBoxCentre(const StlObject &mesh)
{
    Point3d min, max;
    mesh.getBoundingBox(min, max);
    // A box from (0,0,0) to (10,4,2) gives (5,2,1).
    return (min + max) * 0.5;
}

// An axis other than 0 or 1 reads z.
double coordinateOnAxis(const Point3d &p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

std::optional<int> parseMirrorAxis(const MeshBenchValueText &text)
{
    // The length test comes first because contains would also accept "xy" and the empty text.
    // Capitals are refused.
    if (!text || text->size() != 1 || !QStringLiteral("xyz").contains(*text))
        return std::nullopt;
    return static_cast<int>(QStringLiteral("xyz").indexOf(*text));
}

ObjectEx &sceneObjectOf(StlObject &mesh) { return dynamic_cast<ObjectEx &>(mesh); }

std::string meshBoxSize(const StlObject &mesh)
{
    Point3d min, max;
    mesh.getBoundingBox(min, max);
    char text[96];
    // A box 10 by 4.5 by 2 gives "10.000,4.500,2.000"; snprintf cuts a text that would not fit the
    // buffer.
    std::snprintf(text, sizeof text, "%.3f,%.3f,%.3f", max.x - min.x, max.y - min.y, max.z - min.z);
    return text;
}

// The rows are copied into the vector, so a stage whose run and describe share state must hold it
// through a shared pointer, as slcExportStage does.
const std::vector<MeshBenchStage> &meshBenchStages()
{
    // A new stage is one more row here.
    static const std::vector<MeshBenchStage> stages{sliceStage(),  slicesToMeshStage(), deleteBandStage(), arrangeStage(),
                                                    rotateStage(), scaleStage(),        mirrorStage(),     mirrorCopyStage(),
                                                    copyStage(),
                                                    splitStage(),  diagnoseStage(),     importChecksStage(),
                                                    sectionStage(),
                                                    fillHolesStage(),
                                                    reduceStage(),
                                                    repairStage(),
                                                    repairWizardStage(),
                                                    smoothStage(),
                                                    hollowStage(),
                                                    perforateStage(),
                                                    unionStage(),
                                                    wrapStage(),
                                                    toothedCutStage(),
                                                    detectSurfacesStage(),
                                                    cutStage(),
                                                    supportsStage(),
                                                    saveSupportsStage(),
                                                    levelFlatStage(),
                                                    levelArchStage(),
                                                    convertSlcStage(),
                                                    slcExportStage()};
    return stages;
}
