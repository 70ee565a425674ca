#include "SplittingFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

int SplittingFile::bucketOf(double value, double low, double width)
{
    // The quotient is compared before it is truncated: a value far outside the box would not
    // fit an integer.
    const double bucket = (value - low) / width;
    if (!(bucket >= 0) || bucket >= HistogramBuckets)
        return HistogramBuckets - 1;
    return static_cast<int>(bucket);
}

bool SplittingFile::cutHistogram(const std::array<std::uint32_t, HistogramBuckets> &histogram, std::uint32_t counted,
                                 double width)
{
    const std::uint16_t wanted = partCount;
    boundaries.assign(wanted, 0.0);
    partSizes.assign(wanted, 0);
    std::uint32_t remaining = counted;
    std::uint32_t target = counted / wanted;
    std::uint32_t sum = 0;
    std::size_t set = 0;
    for (int j = 0; j < HistogramBuckets && set < wanted; ++j) {
        sum += histogram[std::size_t(j)];
        if (sum < target)
            continue;
        // The upper edge of bucket j; that of the last bucket can round below the box's top.
        boundaries[set] = j == HistogramBuckets - 1 ? along(boxMax) : (j + 1) * width + along(boxMin);
        partSizes[set] = sum;
        remaining -= sum;
        ++set;
        if (set < wanted)
            target = remaining / std::uint32_t(wanted - set);
        sum = 0;
    }
    if (set < wanted) {
        // Fewer cuts than parts: the last part takes the rest.
        partSizes[set] = remaining;
        ++set;
        boundaries.resize(set);
        partSizes.resize(set);
        partCount = static_cast<std::uint16_t>(set);
    } else {
        partSizes.back() += remaining;
    }
    // Nothing of the box lies above the last part, not even a flat top face.
    boundaries.back() = along(boxMax);
    return true;
}

std::uint16_t SplittingFile::partOfValue(double value) const
{
    const auto above = std::lower_bound(boundaries.begin(), boundaries.end(), value);
    if (std::isnan(value) || above == boundaries.end())
        return 0;
    return static_cast<std::uint16_t>(above - boundaries.begin());
}

QString SplittingFile::partPath(const QString &sourcePath, int part, const char *extension) const
{
    QString name = sourcePath.mid(sourcePath.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    QString folder = outputFolder;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + name + QLatin1Char('_') + QString::number(part + 1) + QLatin1Char('.')
           + QLatin1String(extension);
}

std::wstring SplittingFile::progressName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toStdWString();
}

QString SplittingFile::settingsProblem() const
{
    if (partCount == 0)
        return QStringLiteral("ERROR: the part count is 0");
    if (outputFolder.isEmpty())
        return QStringLiteral("ERROR: no output folder");
    if (!QFileInfo(outputFolder).isDir())
        return QStringLiteral("ERROR: the output folder %1 is no folder").arg(outputFolder);
    return QString();
}
