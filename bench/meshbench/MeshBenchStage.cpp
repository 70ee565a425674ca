#include "MeshBenchStage.h"

#include "MeshBenchStages.h"

#include <cmath>

std::string localText(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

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

const std::vector<MeshBenchStage> &meshBenchStages()
{
    // A new stage is one more row here.
    static const std::vector<MeshBenchStage> stages{sliceStage(), deleteBandStage(), arrangeStage(), diagnoseStage()};
    return stages;
}
