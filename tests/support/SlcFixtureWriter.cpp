/*
 * Makes slice-contour test input: circle rings, and files saved by SlcFileHandling from a
 * StlObject whose slice stack is filled from plain layers and samples. The file lives in a
 * temporary folder that goes when writtenSlc returns, so its bytes are read back first.
 */
#include "SlcFixtureWriter.h"

#include "FixtureFiles.h"
#include "Point2D.h"
#include "SlcFileHandling.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SliceSampleEntry.h"
#include "SliceStack.h"
#include "StlObject.h"

#include <QTemporaryDir>

#include <cmath>

SlcFixtures::Ring SlcFixtures::closedCircle(float x, float y, float radius, int count)
{
    Ring ring;
    for (int i = 0; i <= count; ++i) {
        // The modulo brings the last point back to angle 0 exactly, so the ring closes without
        // rounding error: count 4 gives 0, 90, 180, 270 and 0 degrees, five points. count must not
        // be zero.
        const double angle = 2 * std::acos(-1.0) * (i % count) / count;
        ring.push_back({x + radius * float(std::cos(angle)), y + radius * float(std::sin(angle))});
    }
    return ring;
}

QByteArray SlcFixtures::writtenSlc(const std::vector<Layer> &layers, const std::vector<std::array<float, 4>> &samples,
                                   bool binary)
{
    StlObject object;
    auto *stack = new SliceStack;
    object.setSliceStack(stack);
    for (const auto &entry : samples)
        stack->samples.push_back(new SliceSampleEntry{entry[0], entry[1], entry[2], entry[3]});
    for (const Layer &source : layers) {
        auto *layer = new SliceLayer;
        stack->layers.push_back(layer);
        layer->z = source.z;
        for (const Ring &ring : source.rings) {
            std::vector<Point2D> points;
            for (const auto &p : ring)
                points.push_back({p[0], p[1]});
            layer->contours.push_back(new SliceContour);
            layer->contours.back()->appendPoints(points.data(), points.size());
        }
    }
    QTemporaryDir folder;
    if (!folder.isValid())
        return QByteArray();
    const QString path = folder.filePath(QStringLiteral("written.slc"));
    SlcFileHandling writer(path, &object);
    const int saved = binary ? writer.saveBinaryFile() : writer.saveAsciiFile();
    // Only a save result of 1 counts as written; any other gives an empty array, as an invalid
    // folder does.
    return saved == 1 ? readFile(path) : QByteArray();
}
