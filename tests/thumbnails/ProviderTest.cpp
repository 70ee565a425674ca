/*
 * Drives the mesh and slice thumbnail providers through their COM interfaces, in the order a shell
 * would use: create, Initialize with a stream, then GetThumbnail. Scripted streams and a failing
 * allocator stand for bad input, and the pictures are judged by their result code, by whether they
 * show the error text and by how many pixels they cover. The error picture is also compared pixel
 * by pixel with one drawn here. Reference counts are checked for the provider, its site and the
 * streams it is given.
 */
#include "ThumbnailTestSupport.h"

#include "MeshShapes.h"
#include "SlcFixtureWriter.h"
#include "StlFixtureWriter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A site that counts the references it is given.
struct CountingSite : IUnknown
{
    int references = 0;
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        // Only IUnknown is listed, so a request for anything else fails. A successful lookup adds
        // the reference that the caller has to release.
        const InterfaceEntry table[] = {{&IID_IUnknown, this}};
        return searchInterfaceTable(table, iid, object);
    }
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override { return ULONG(--references); }
};

// The error picture as drawn by hand from its rule: red text of edge / 10 pixels with its
// baseline at (edge / 10, (edge - edge / 10) / 2) on transparency.
QImage expectedErrorPicture(unsigned edge, const char *text)
{
    // The format is part of the comparison, as QImage treats pictures of different formats as
    // unequal. A new QImage has undefined pixels, so the fill below is needed before any drawing.
    QImage picture(static_cast<int>(edge), static_cast<int>(edge), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The pictures are compared exactly, so the hints, the font and its size all have to match the
    // provider's drawing; a different antialiasing of the text would already fail.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(255, 0, 0));
    QFont font;
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setPixelSize(int(edge / 10));
    painter.setFont(font);
    painter.drawText(QPoint(int(edge / 10), int((edge - edge / 10) / 2)), QString::fromLatin1(text));
    return picture;
}

TEST(ThumbnailProvider, ErrorPictureFollowsItsRule)
{
    struct Case
    {
        unsigned edge;
        int fontSize;
        QPoint origin;
    };
    // The sizes and origins are worked out by hand with integer division. For edge 37 the font is
    // 37 / 10 = 3 pixels and the baseline starts at (3, (37 - 3) / 2) = (3, 17).
    const Case cases[] = {{256, 25, {25, 115}}, {100, 10, {10, 45}}, {37, 3, {3, 17}}};
    for (const Case &c : cases) {
        SCOPED_TRACE("edge " + std::to_string(c.edge));
        // Without Initialize there is nothing to draw.
        const Thumbnail thumbnail = thumbnailOf(*makeProvider<MeshPeekLibrary>(), c.edge);
        ASSERT_EQ(thumbnail.result, S_OK);
        EXPECT_TRUE(thumbnail.showsError);
        ASSERT_EQ(thumbnail.image.size(), QSize(int(c.edge), int(c.edge)));
        EXPECT_EQ(thumbnail.image, expectedErrorPicture(c.edge, "Invalid STL file."));
        // Every pixel outside the text keeps alpha 0; the text is red (its antialiased rim
        // darker red).
        QFont font;
        font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
        font.setPixelSize(c.fontSize);
        // The font's bounding box is relative to the start of the baseline, so it is moved to the
        // origin. Two more pixels on each side leave room for the antialiased rim.
        const QRect text = QFontMetrics(font).boundingRect(QStringLiteral("Invalid STL file.")).translated(c.origin)
                               .adjusted(-2, -2, 2, 2);
        int red = 0;
        for (int y = 0; y < thumbnail.image.height(); ++y) {
            for (int x = 0; x < thumbnail.image.width(); ++x) {
                const QRgb pixel = thumbnail.image.pixel(x, y);
                if (qAlpha(pixel) == 0)
                    continue;
                EXPECT_TRUE(text.contains(x, y)) << "covered outside the text at " << x << ", " << y;
                EXPECT_EQ(qGreen(pixel), 0);
                EXPECT_EQ(qBlue(pixel), 0);
                red += qRed(pixel) > 0;
            }
        }
        // If no text could be drawn at all, both pictures would be blank and still equal; this
        // count catches that.
        EXPECT_GT(red, 0);
        if (c.edge == 256) {
            EXPECT_TRUE(saveScreenshot(thumbnail.image, QStringLiteral("thumbnail-error-picture")));
        }
    }
    const Thumbnail slc = thumbnailOf(*makeProvider<SlicePeekLibrary>(), 256);
    EXPECT_EQ(slc.image, expectedErrorPicture(256, "Invalid SLC file."));
}

TEST(ThumbnailProvider, InterfacesAndSite)
{
    // The handle holds one reference of its own, which the counts below include.
    ProviderHandle<SlicePeekLibrary> provider = makeProvider<SlicePeekLibrary>();
    void *unknown = nullptr;
    void *stream = nullptr;
    void *thumbnails = nullptr;
    void *site = nullptr;
    ASSERT_EQ(provider->QueryInterface(IID_IUnknown, &unknown), S_OK);
    ASSERT_EQ(provider->QueryInterface(IID_IInitializeWithStream, &stream), S_OK);
    ASSERT_EQ(provider->QueryInterface(IID_IThumbnailProvider, &thumbnails), S_OK);
    ASSERT_EQ(provider->QueryInterface(IID_IObjectWithSite, &site), S_OK);
    // COM identifies an object by its IUnknown pointer, so it matters which of the provider's
    // bases is handed out: it is the IInitializeWithStream one. The casts below apply the offset
    // of each base before the addresses are compared.
    EXPECT_EQ(unknown, stream);
    EXPECT_EQ(stream, static_cast<IInitializeWithStream *>(provider.get()));
    EXPECT_EQ(thumbnails, static_cast<IThumbnailProvider *>(provider.get()));
    // Non-null at first, so the failed query has to clear it. GetSite below is different and
    // leaves the pointer untouched.
    void *other = &unknown;
    EXPECT_EQ(provider->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(provider->QueryInterface(IID_IStream, nullptr), E_POINTER);
    // Four references taken through the interfaces, given back through each of them.
    EXPECT_EQ(provider->AddRef(), 6u);
    provider->Release();
    // Each void pointer is cast back to the interface it was asked for, since a call through
    // another type would use the wrong function table. All interfaces share one count, so the last
    // Release leaves just the handle's reference.
    static_cast<IUnknown *>(unknown)->Release();
    static_cast<IInitializeWithStream *>(stream)->Release();
    static_cast<IThumbnailProvider *>(thumbnails)->Release();
    EXPECT_EQ(static_cast<IObjectWithSite *>(site)->Release(), 1u);

    void *held = &unknown;
    EXPECT_EQ(provider->GetSite(IID_IUnknown, &held), E_NOINTERFACE);
    EXPECT_EQ(held, &unknown) << "with no site the out pointer is left as it is";
    CountingSite shellSite;
    EXPECT_EQ(provider->SetSite(&shellSite), S_OK);
    // SetSite keeps one reference and GetSite adds a second for its caller, which is given back
    // before the site is replaced by null.
    EXPECT_EQ(shellSite.references, 1);
    EXPECT_EQ(provider->GetSite(IID_IUnknown, &held), S_OK);
    EXPECT_EQ(held, &shellSite);
    EXPECT_EQ(shellSite.references, 2);
    shellSite.Release();
    EXPECT_EQ(provider->SetSite(nullptr), S_OK);
    EXPECT_EQ(shellSite.references, 0);
    EXPECT_EQ(provider->GetSite(IID_IUnknown, &held), E_NOINTERFACE);
    // A site still held when the provider goes is released with it.
    provider->SetSite(&shellSite);
    // Destroying the provider must drop the site while shellSite is still alive to count it.
    provider.reset();
    EXPECT_EQ(shellSite.references, 0);
}

TEST(ThumbnailProvider, InitializeFromStreamsThatFail)
{
    // Twelve facets make an 80-byte header, a 4-byte count and 12 records of 50 bytes, 684 bytes
    // in all. A read that stops at 100 falls short of the 134 needed for the first record.
    const QByteArray cube = binaryStl(MeshShapes::cubeFacets(1.0), "\x80");
    struct Case
    {
        const char *name;
        ComMemoryStream::Behaviour behaviour;
        HRESULT result;
        bool loaded;
        bool drawsModel;
    };
    // The three outcomes are separate. Only failing statistics change the result to S_FALSE; a
    // failed read or a refused size still returns S_OK and shows only in loaded(). A short read
    // counts as loaded, yet yields the error picture.
    const Case cases[] = {
        {"a stream that reads", {}, S_OK, true, true},
        {"statistics that cannot be had", {STG_E_INVALIDFUNCTION, S_OK, -1, -1}, S_FALSE, false, false},
        {"a read that fails", {S_OK, STG_E_READFAULT, -1, -1}, S_OK, false, false},
        // The bytes actually read are the content: 100 of them are too few for a record.
        {"a read that stops short", {S_OK, S_OK, -1, 100}, S_OK, true, false},
        // Refused before anything is allocated.
        {"content of 1 GiB", {S_OK, S_OK, std::int64_t(1) << 30, -1}, S_OK, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProviderHandle<MeshPeekLibrary> provider = makeProvider<MeshPeekLibrary>();
        ComMemoryStream stream(cube, c.behaviour);
        EXPECT_EQ(provider->Initialize(&stream, 0), c.result);
        EXPECT_EQ(provider->loaded(), c.loaded);
        EXPECT_EQ(stream.heldReferences(), 0) << "the stream is not kept";
        // Not exactly one, because a stream whose statistics fail or whose size is refused is
        // never read.
        EXPECT_LE(stream.readCalls(), 1) << "the content is read in one Read";
        const Thumbnail thumbnail = thumbnailOf(*provider, 64);
        EXPECT_EQ(thumbnail.result, S_OK);
        EXPECT_EQ(thumbnail.showsError, !c.drawsModel);
    }
}

TEST(ThumbnailProvider, ALoadWithoutMemoryLeavesNothingLoaded)
{
    // The allocator is static and so shared by every load in the process. It is put back before
    // the first check, and the result is kept in a variable until then.
    StreamContent::setAllocator([](std::size_t) -> unsigned char * { return nullptr; });
    ProviderHandle<SlicePeekLibrary> provider = makeProvider<SlicePeekLibrary>();
    ComMemoryStream stream(QByteArray(500, 'x'));
    const HRESULT result = provider->Initialize(&stream, 0);
    StreamContent::setAllocator(nullptr);
    EXPECT_EQ(result, S_OK);
    EXPECT_FALSE(provider->loaded());
    // The memory is requested before the stream is touched, so a failed allocation means no Read
    // at all.
    EXPECT_EQ(stream.readCalls(), 0);
    EXPECT_TRUE(thumbnailOf(*provider, 32).showsError);
}

TEST(ThumbnailProvider, AnEarlierLoadSurvivesAStreamWithoutStatistics)
{
    ProviderHandle<MeshPeekLibrary> provider = makeProvider<MeshPeekLibrary>();
    ComMemoryStream good(binaryStl(MeshShapes::cubeFacets(1.0), "\x80"));
    ASSERT_EQ(provider->Initialize(&good, 0), S_OK);
    ComMemoryStream broken(QByteArray(), {STG_E_INVALIDFUNCTION, S_OK, -1, -1});
    EXPECT_EQ(provider->Initialize(&broken, 0), S_FALSE);
    // A null stream is treated like one without statistics: S_FALSE, and the cube loaded first
    // stays in place to be drawn below.
    EXPECT_EQ(provider->Initialize(nullptr, 0), S_FALSE);
    const Thumbnail thumbnail = thumbnailOf(*provider, 48);
    EXPECT_FALSE(thumbnail.showsError);
    EXPECT_GT(coveredPixels(thumbnail.image), 0);
}

TEST(ThumbnailProvider, GetThumbnailResults)
{
    // One provider with a single load serves all the cases, so a refused edge must not disturb the
    // pictures that follow, and drawing must not use up the content.
    ProviderHandle<MeshPeekLibrary> provider = makeProvider<MeshPeekLibrary>();
    ComMemoryStream stream(binaryStl(MeshShapes::cubeFacets(1.0), "\x80"));
    ASSERT_EQ(provider->Initialize(&stream, 0), S_OK);
    struct Case
    {
        const char *name;
        UINT edge;
        HRESULT result;
    };
    // The edge is unsigned: 2^32 - 1 would become -1 as an int and slip under a signed comparison
    // with the largest edge.
    const Case cases[] = {
        {"an edge of 0 makes no bitmap", 0, E_NOTIMPL},
        {"an edge past the largest makes none", MaxThumbnailEdge + 1, E_NOTIMPL},
        {"the largest edge of 2^32 - 1 makes none", 0xFFFFFFFFu, E_NOTIMPL},
        {"one pixel", 1, S_OK},
        {"rendered twice from one load", 64, S_OK},
        {"and again", 64, S_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A non-null value that is no bitmap, so a call that fails has to reset it to null. The
        // alpha type is set even when no bitmap is made.
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(&stream);
        WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
        EXPECT_EQ(provider->GetThumbnail(c.edge, &bitmap, &alpha), c.result);
        EXPECT_EQ(alpha, WTSAT_ARGB);
        EXPECT_EQ(bitmap != nullptr, c.result == S_OK);
        if (bitmap) {
            EXPECT_EQ(bitmap->image.size(), QSize(int(c.edge), int(c.edge)));
        }
        deleteBitmap(bitmap);
    }
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    HBITMAP bitmap = nullptr;
    EXPECT_EQ(provider->GetThumbnail(16, nullptr, &alpha), E_POINTER);
    EXPECT_EQ(provider->GetThumbnail(16, &bitmap, nullptr), E_POINTER);
}

TEST(ThumbnailProvider, AnSlcWithNothingUsableShowsOnlyTheBackground)
{
    // The SLC reader is always valid: content without layers draws an empty picture, not
    // the error picture.
    for (const QByteArray &bytes : {QByteArray("no slice data"), QByteArray(300, '\x1A')}) {
        const Thumbnail thumbnail = thumbnailOfBytes<SlicePeekLibrary>(bytes, 64);
        EXPECT_EQ(thumbnail.result, S_OK);
        EXPECT_FALSE(thumbnail.showsError);
        EXPECT_EQ(coveredPixels(thumbnail.image), 0);
    }
}

TEST(ThumbnailProvider, TheMendedFilesRender)
{
    const std::vector<SlcFixtures::Layer> layers = {{0, {SlcFixtures::square(0, 0, 10)}},
                                                    {1, {SlcFixtures::square(0, 0, 10)}},
                                                    {2, {SlcFixtures::square(2, 2, 6)}}};
    // Its first 99 bytes below 0x80: a plain header, a count of 12, a zero normal and a
    // first x of 0; binary by its length.
    const QByteArray lowBinary = binaryStl(MeshShapes::facetsOf(MeshShapes::cube(2.0)), "plain header");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool slc;
    };
    const Case cases[] = {
        {"an SLC with a 200-entry sample table",
         SlcFixtures::writtenSlc(layers, std::vector<std::array<float, 4>>(200, {0, 1, 0.004f, 0}), true), true},
        {"a text SLC from the program's writer", SlcFixtures::writtenSlc(layers, {{0, 1, 0.004f, 0}}, false), true},
        {"a binary STL with its first 99 bytes below 0x80", lowBinary, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const Thumbnail thumbnail = c.slc ? thumbnailOfBytes<SlicePeekLibrary>(c.bytes, 96)
                                          : thumbnailOfBytes<MeshPeekLibrary>(c.bytes, 96);
        EXPECT_EQ(thumbnail.result, S_OK);
        EXPECT_FALSE(thumbnail.showsError);
        // Coarse lower bounds that rule out an empty or nearly empty picture: 2000 is a little
        // over a fifth of the 96 x 96 = 9216 pixels. The SLC cases are held to a much lower one.
        EXPECT_GT(coveredPixels(thumbnail.image), c.slc ? 100 : 2000);
    }
}

} // namespace
