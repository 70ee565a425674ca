/*
 * Checks the drawing behind the thumbnails: the OpenGL and software back ends must give nearly the
 * same picture, the providers must give plausible ones, and the software back end must cope with
 * extreme coordinates. Files are loaded into a reader and rendered directly, or passed through a
 * provider, while the last test feeds primitives to the renderer by hand. Since fonts play no part
 * and rasterisers differ at edges, pictures are compared by coverage and mean grey and not pixel
 * by pixel.
 */
#include "ThumbnailTestSupport.h"

#include "MeshShapes.h"
#include "SlcFixtureWriter.h"
#include "StlFixtureWriter.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

QByteArray bracketStl()
{
    // The path is fixed when the test is built, so the working directory does not matter. A file
    // that cannot be opened gives empty bytes, and the tests using them then fail.
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/bracket.stl"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A few layers of an SLC part: a tube closing into a dome, its rings closed as the
// program's are.
QByteArray fewLayersSlc()
{
    std::vector<SlcFixtures::Layer> layers;
    for (int l = 0; l < 16; ++l) {
        // The radius stays 10 up to layer 9 and then follows a quarter circle: about 9.9 at layer
        // 10 and 5.1 at layer 15. Layer 16 would reach 0, so the loop stops before a ring without
        // size. The divisor is a float because an integer division would give 0 for the first few
        // steps.
        const float outer = l < 10 ? 10 : 10 * std::sqrt(1 - (l - 9) * (l - 9) / 49.f);
        SlcFixtures::Layer layer{float(l), {SlcFixtures::closedCircle(0, 0, outer, 48)}};
        if (l < 10)
            layer.rings.push_back(SlcFixtures::closedCircle(0, 0, 6, 48));
        layers.push_back(layer);
    }
    return SlcFixtures::writtenSlc(layers, {{0, 1, 0.004f, 0}}, true);
}

// The mean difference of the grey of pixels both pictures cover, 0 to 255.
double meanGreyDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    int both = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(a.pixel(x, y)) > 0 && qAlpha(b.pixel(x, y)) > 0) {
                sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
                ++both;
            }
    // Pictures that share no covered pixel get the largest difference, so they fail the comparison
    // instead of passing with 0. The loops run over the size of the first picture, so both must
    // have the same size.
    return both ? sum / both : 255;
}

TEST(ThumbnailRendering, TheTwoBackEndsAgree)
{
    if (!openGlDraws())
        GTEST_SKIP() << "no OpenGL context here (run under xvfb-run)";
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cube", binaryStl(MeshShapes::cubeFacets(10.0), "\x80")},
        {"bracket", bracketStl()},
        // Its stored normals are zero: it is lit with its corners' normals.
        {"sphere", binaryStl(MeshShapes::facetsOf(MeshShapes::sphere({}, 5, 24, 48)), "\x80")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlFile reader;
        ASSERT_TRUE(loadReader(reader, c.bytes));
        ASSERT_TRUE(reader.valid());
        const QImage gl = renderReader(reader, 256, RenderBackend::OpenGl);
        const QImage software = renderReader(reader, 256, RenderBackend::Software);
        ASSERT_FALSE(gl.isNull());
        ASSERT_FALSE(software.isNull());
        // Two blank pictures would agree perfectly, so one of them must first cover a tenth of the
        // area; the mask comparison then ties the other to it.
        EXPECT_GT(coveredPixels(software), 256 * 256 / 10);
        EXPECT_LE(maskDifference(gl, software), 0.02);
        EXPECT_LE(meanGreyDifference(gl, software), 4.0) << "the lighting matches";
        EXPECT_TRUE(saveScreenshot(gl, QStringLiteral("thumbnail-%1-opengl").arg(QLatin1String(c.name))));
        EXPECT_TRUE(saveScreenshot(software, QStringLiteral("thumbnail-%1-software").arg(QLatin1String(c.name))));
    }
    SlcFile slc;
    ASSERT_TRUE(loadReader(slc, fewLayersSlc()));
    const QImage gl = renderReader(slc, 256, RenderBackend::OpenGl);
    const QImage software = renderReader(slc, 256, RenderBackend::Software);
    // For the slices only the coverage is compared, not the grey.
    EXPECT_GT(coveredPixels(software), 1000);
    EXPECT_LE(maskDifference(gl, software), 0.02);
    EXPECT_TRUE(saveScreenshot(gl, QStringLiteral("thumbnail-slc-layers-opengl")));
}

TEST(ThumbnailRendering, ThumbnailsAsTheShellGetsThem)
{
    // Through the provider, whichever back-end runs here: the bracket and an SLC part.
    const Thumbnail bracket = thumbnailOfBytes<MeshPeekLibrary>(bracketStl(), 256);
    ASSERT_EQ(bracket.result, S_OK);
    EXPECT_FALSE(bracket.showsError);
    EXPECT_GT(coveredPixels(bracket.image), 256 * 256 / 8);
    EXPECT_EQ(qAlpha(bracket.image.pixel(0, 0)), 0) << "the background is transparent";
    EXPECT_TRUE(saveScreenshot(bracket.image, QStringLiteral("thumbnail-bracket")));
    const Thumbnail slc = thumbnailOfBytes<SlicePeekLibrary>(fewLayersSlc(), 256);
    ASSERT_EQ(slc.result, S_OK);
    EXPECT_FALSE(slc.showsError);
    EXPECT_GT(coveredPixels(slc.image), 1000);
    EXPECT_TRUE(saveScreenshot(slc.image, QStringLiteral("thumbnail-slc-layers")));
}

TEST(ThumbnailRendering, SoftwareBackEndOnValuesFarAndNotFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *name;
        ThumbnailBounds bounds;
        // Twelve floats per triangle: the normal, then three corners of x, y and z. The strip
        // holds its points as pairs.
        std::vector<std::array<float, 12>> triangles;
        std::vector<float> strip;
        bool drawsSomething;
    };
    const ThumbnailBounds unit{{0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}};
    // Minimum above maximum is the state of a box that no point has widened yet. Its extent, like
    // that of the full float range, overflows to an infinity in float arithmetic.
    const ThumbnailBounds empty{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}, {0, 0, 0}};
    // In the case that is not finite, the strip's middle point has the NaN, so both of its
    // segments touch it and nothing may be drawn. Finite corners at the end of the range must
    // still leave pixels.
    const Case cases[] = {
        {"a triangle in the box", unit, {{0, 0, 1, 0, 0, 0.5f, 1, 0, 0.5f, 0, 1, 0.5f}}, {}, true},
        {"corners that are not finite", unit, {{0, 0, 1, inf, 0, 0, 1, nan, 0, 0, 1, 0}}, {0, 0, nan, 1, 1, 1}, false},
        {"corners at the float range's end", unit,
         {{0, 0, 1, -FLT_MAX, -FLT_MAX, 0.5f, FLT_MAX, -FLT_MAX, 0.5f, 0, FLT_MAX, 0.5f}}, {-FLT_MAX, 0, FLT_MAX, 1},
         true},
        {"an empty box's frame", empty, {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}}, {}, true},
        {"a box of the float range", {{-FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}, {0, 0, 0}},
         {{0, 0, 1, -FLT_MAX, -FLT_MAX, 0, FLT_MAX, -FLT_MAX, 0, 0, FLT_MAX, 0}}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The callback refers to the current case, so the scene may only be rendered within this
        // pass of the loop.
        const ThumbnailScene scene{c.bounds, [&](PrimitiveSink &sink) {
                                       for (const auto &t : c.triangles)
                                           sink.triangle(t.data(), t.data() + 3);
                                       if (!c.strip.empty())
                                           sink.lineStrip(c.strip.data(), c.strip.size() / 2, 0.5f);
                                   }};
        const QImage picture = renderThumbnail(scene, 64, RenderBackend::Software);
        // The full size is required even where nothing is drawn: the result is then a blank
        // picture, not a null one.
        ASSERT_EQ(picture.size(), QSize(64, 64));
        EXPECT_EQ(coveredPixels(picture) > 0, c.drawsSomething);
    }
}

} // namespace
