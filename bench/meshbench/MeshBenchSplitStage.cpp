/*
 * Splits a mesh file on disk into parts and times the two steps apart. parseSplitStage turns the
 * flag's text into settings; the run then makes a handler for the path, glances at the file, hands
 * the settings to the handler's splitting object and starts the split. The glance has to come
 * first, since its result decides whether the split is tried at all.
 */
#include "MeshBenchStages.h"

#include "FileHandling.h"
#include "FileHandlingFactory.h"
#include "SplittingFile.h"

#include <QFileInfo>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

// Whole milliseconds, the fraction dropped: 1.9 ms counts as 1.
std::int64_t millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Counts {120, 80} give "120,80"; an empty list gives empty text.
std::string joined(const std::vector<std::uint32_t> &counts)
{
    std::string text;
    for (std::size_t i = 0; i < counts.size(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(counts[i]);
    return text;
}

} // namespace

std::optional<SplitStageSettings> parseSplitStage(const MeshBenchValueText &text)
{
    if (!text)
        return std::nullopt;
    // The first colon divides the text, so a folder may hold one itself: "4:C:/out" gives 4 and
    // "C:/out".
    const int colon = text->indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    const uint parts = text->left(colon).toUInt(&ok);
    const QString folder = text->mid(colon + 1);
    // The upper bound keeps the cast to 16 bits below from losing digits.
    if (!ok || parts < 1 || parts > 65535 || folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    return SplitStageSettings{static_cast<std::uint16_t>(parts), folder};
}

// --split=N:DIR: the mesh's file glanced and split into N parts in DIR through a fresh
// handler, as the splitting dialog does; the loaded mesh itself is not used.
MeshBenchStage splitStage()
{
    return meshBenchFileStage<SplitStageSettings>(
        "split", "--split=N:DIR  glances at the file and splits it into N part files in DIR", parseSplitStage,
        [](const QString &path, const SplitStageSettings &settings) -> MeshBenchFields {
            const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(path, nullptr));
            if (!handler)
                throw std::runtime_error("no mesh format has this file's extension");
            auto start = std::chrono::steady_clock::now();
            const int glance = handler->glanceLoading();
            const std::int64_t glanceMs = millisecondsSince(start);
            SplittingFile *splitting = handler->splittingFile();
            // Stays 0 when no split is tried, and is then reported as such.
            int split = 0;
            start = std::chrono::steady_clock::now();
            if (splitting && (glance == 1 || glance == 2)) {
                splitting->partCount = settings.parts;
                splitting->outputFolder = settings.folder;
                split = handler->doSplittingFile();
            }
            const std::int64_t splitMs = millisecondsSince(start);
            const bool written = split == 1 || split == 2;
            // A written split implies that splitting is not null, as split would otherwise still
            // be 0.
            const std::vector<std::uint32_t> sizes = written ? splitting->partSizes : std::vector<std::uint32_t>();
            return {{"glance_ms", glanceMs},    {"glance", glance},
                    {"split_ms", splitMs},      {"split", split},
                    {"parts", sizes.size()},    {"part_triangles", joined(sizes)}};
        });
}
