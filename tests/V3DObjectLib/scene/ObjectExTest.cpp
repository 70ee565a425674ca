/*
 * Checks the state an ObjectEx holds apart from its geometry: its defaults, what a copy takes
 * over, colours, selection, tab modes, identity, support editing and figures of marked triangles.
 * Most tests walk a table of cases and build fresh objects for each, so that no state carries over
 * from one case to the next. Random colours depend on a shared pseudo-random sequence and on the
 * clock; helpers restart the sequence, read it ahead and then try each tick the construction could
 * have seen. Colours are mostly compared exactly, so the helpers must round as the objects do.
 */
#include "SceneFixtures.h"
#include "SliceFixtures.h"

#include "Random15.h"
#include "SlaSupport.h"
#include "TickCount.h"

#include <QColor>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Divides in double and narrows to float at the end. The tests compare the result with ==, so a
// division done in float could differ in the last bit and fail them.
ColorVector channels(int red, int green, int blue)
{
    return {static_cast<float>(red / 255.0), static_cast<float>(green / 255.0), static_cast<float>(blue / 255.0)};
}

// Both settings hold the same colour and differ only in the flag: false makes new objects take the
// stored colour, true makes them draw a random one.
ObjectColorSetting storedColour() { return {false, QColor(12, 34, 56)}; }
ObjectColorSetting randomColour() { return {true, QColor(12, 34, 56)}; }

// The next three values of the pseudo-random sequence after a restart, which the next
// object made after a restart draws again.
std::vector<std::uint32_t> firstThreeDraws()
{
    // Without this restart the draws would go on from wherever earlier objects or tests left the
    // shared sequence.
    Platform::restartRandom15();
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 3; ++i)
        draws.push_back(static_cast<std::uint32_t>(Platform::random15()));
    Platform::restartRandom15();
    return draws;
}

// The remainder keeps the result in [0, 1): 1300 in steps of 1000 leaves 300 and gives 0.3, and
// the largest result is 999/1000.
float step(std::uint32_t value, std::uint32_t steps) { return static_cast<float>(double(value % steps) / steps); }

// Whether some tick of [first, last] gives the colour by the rule of new objects (steps of
// 1/255, the green draw multiplied) or of copies (steps of 1/1000, all three added).
bool madeByTheRule(const ColorVector &colour, const std::vector<std::uint32_t> &r, std::uint32_t first,
                   std::uint32_t last, bool copy)
{
    // Compares distances from first, not the ticks themselves, so the loop survives a wrap of the
    // 32-bit counter. With first = 0xFFFFFFFE and last = 1 the distance is 3 and four ticks are
    // tried, where t <= last would try none.
    for (std::uint32_t t = first; t - first <= last - first; ++t) {
        // With r[0] = 300, r[1] = 2 and t = 1000, a copy's red is 1300 % 1000 = 300, so 0.3. A new
        // object's red is 1300 % 255 = 25, so 25/255, and its green 2000 % 255 = 215, so 215/255.
        // The product may overflow; unsigned arithmetic then wraps, which is well defined.
        const ColorVector expected = copy ? ColorVector{step(r[0] + t, 1000), step(r[1] + t, 1000), step(r[2] + t, 1000)}
                                          : ColorVector{step(r[0] + t, 255), step(r[1] * t, 255), step(r[2] + t, 255)};
        if (colour == expected)
            return true;
    }
    return false;
}

} // namespace

TEST(ObjectEx, NewObjectStartsSelectedVisibleAndUnready)
{
    SceneTestObject object;
    EXPECT_EQ(object.id(), -1);
    // The argument false asks for the plain selection flag, without leaving out busy objects.
    EXPECT_TRUE(object.isSelected(false));
    EXPECT_TRUE(object.m_visible);
    EXPECT_FALSE(object.isLocked());
    EXPECT_TRUE(object.isFixed());
    EXPECT_FALSE(object.isVirtual());
    EXPECT_FALSE(object.isMeshReady());
    EXPECT_FALSE(object.isBusy());
    EXPECT_TRUE(object.isTagVisible());
    EXPECT_FALSE(object.isDisplayDirty());
    EXPECT_TRUE(object.transformMatrix()->isIdentity());
    EXPECT_EQ(object.currentSupportSurfaceId(), -1);
    EXPECT_EQ(object.viewMode(), 0);
    EXPECT_EQ(object.lineWidth(), 1.0f);
    // Without a settings store the shade colour is (175, 175, 175).
    EXPECT_EQ(object.colorVector(), channels(175, 175, 175));
    EXPECT_EQ(object.supportColor(), (ColorVector{0.02f, 0.55f, 0.7f}));
    EXPECT_EQ(object.wireColor(), (ColorVector{0, 0, 0}));
    EXPECT_EQ(object.bboxColor(), (ColorVector{1, 1, 0}));
    EXPECT_EQ(object.previewColor(), (ColorVector{0.5f, 0.5f, 0.5f}));
}

// The original gets values unlike those of a new object, for instance view mode 3 for 0 and line
// width 2.5 for 1. Each check can then tell a value that was copied from one that was reset.
TEST(ObjectEx, CopyTakesTheViewOptionsAndNotTheIdentity)
{
    std::unique_ptr<SceneTestObject> original = importedObject(MeshShapes::cube(2));
    ObjectEx source;
    original->setId(7);
    original->setName("part");
    original->setFilePath(L"part.stl");
    original->setSourcePath(L"/models/part.stl");
    original->setViewMode(3);
    original->setTransparent(true);
    original->setLineWidth(2.5f);
    original->setWireColor(QColor(1, 2, 3));
    original->setSupportColor(QColor(4, 5, 6));
    original->setBBoxColor(QColor(7, 8, 9));
    original->setPreviewColor(QColor(10, 11, 12));
    original->setColor(QColor(13, 14, 15));
    original->setTagVisible(false);
    original->m_visible = false;
    original->setSelected(false);
    original->setLocked(true);
    original->setFixed(false);
    original->setTabMode(3);
    original->setMeshReady(true);
    original->setHolesChecked(true);
    original->setSourceObject(&source);

    const ObjectEx copy(*original);
    EXPECT_EQ(copy.name(), "part");
    EXPECT_EQ(copy.viewMode(), 3);
    EXPECT_TRUE(copy.isTransparent());
    EXPECT_EQ(copy.lineWidth(), 2.5f);
    EXPECT_EQ(copy.wireColor(), channels(1, 2, 3));
    EXPECT_EQ(copy.supportColor(), channels(4, 5, 6));
    EXPECT_EQ(copy.bboxColor(), channels(7, 8, 9));
    EXPECT_EQ(copy.previewColor(), channels(10, 11, 12));
    EXPECT_EQ(copy.colorVector(), channels(13, 14, 15));
    EXPECT_FALSE(copy.isTagVisible());
    EXPECT_FALSE(copy.isVisible());
    // The test sets only the holes flag itself, so the other three are compared with whatever the
    // original holds after its import.
    EXPECT_EQ(copy.isNormalsChecked(), original->isNormalsChecked());
    EXPECT_EQ(copy.isBadEdgesChecked(), original->isBadEdgesChecked());
    EXPECT_TRUE(copy.isHolesChecked());
    EXPECT_EQ(copy.isShellsChecked(), original->isShellsChecked());
    // The source pointer comes along; it counts only once the copy is made virtual.
    EXPECT_EQ(copy.sourceObject(), &source);
    EXPECT_FALSE(copy.isVirtual());

    // From here on the copy must show the values of a new object, although the original was given
    // others: identity, paths, selection, lock and mesh state stay behind.
    EXPECT_EQ(copy.id(), -1);
    EXPECT_TRUE(copy.filePath().empty());
    EXPECT_TRUE(copy.sourcePath().empty());
    EXPECT_TRUE(copy.isSelected(false));
    EXPECT_FALSE(copy.isLocked());
    EXPECT_TRUE(copy.isFixed());
    EXPECT_EQ(copy.tabMode(), 0);
    EXPECT_FALSE(copy.isMeshReady());
    EXPECT_FALSE(copy.isDisplayDirty());
    EXPECT_EQ(copy.triangleCount(), 0u);
    EXPECT_EQ(copy.liveTriangleCount(), 0u);
    EXPECT_NE(copy.supportSet(), nullptr);
    // The copy needs a support set of its own; with a shared one, changing the supports of either
    // object would change both.
    EXPECT_NE(copy.supportSet(), original->supportSet());
}

TEST(ObjectEx, ShadeColourFollowsTheSettings)
{
    {
        // Random colours off: the stored colour, and a copy keeps its original's.
        ScopedColorSetting setting(storedColour);
        ObjectEx object;
        EXPECT_EQ(object.colorVector(), channels(12, 34, 56));
        object.setColorVector({0.25f, 0.5f, 0.75f});
        EXPECT_EQ(ObjectEx(object).colorVector(), (ColorVector{0.25f, 0.5f, 0.75f}));
    }
    // The block above has ended, so the first scoped setting is gone before this one is made and
    // the two never overlap.
    ScopedColorSetting setting(randomColour);
    struct Case
    {
        const char *name;
        bool copy;
    };
    // Made before the sequence is restarted in the loop, so the colour it draws for itself does
    // not use up the values the copy is to draw.
    const ObjectEx original;
    for (const Case c : {Case{"new object", false}, Case{"copy", true}}) {
        SCOPED_TRACE(c.name);
        // Nothing may draw between this call and the construction below, or the object would get
        // later values than the three read ahead.
        const std::vector<std::uint32_t> draws = firstThreeDraws();
        // The tick that goes into the colour can't be seen from outside, so readings before and
        // after the construction bound it.
        const std::uint32_t before = Platform::tickCount();
        const std::unique_ptr<ObjectEx> object = c.copy ? std::make_unique<ObjectEx>(original) : std::make_unique<ObjectEx>();
        const std::uint32_t after = Platform::tickCount();
        const ColorVector colour = object->colorVector();
        EXPECT_TRUE(madeByTheRule(colour, draws, before, after, c.copy))
            << colour[0] << ", " << colour[1] << ", " << colour[2];
        const double steps = c.copy ? 1000 : 255;
        for (float channel : colour) {
            EXPECT_GE(channel, 0);
            EXPECT_LT(channel, 1);
            // Independent of the draws, each channel must be a whole number of steps: 25/255 times
            // 255 is 25 again, but for float rounding, which the tolerance takes up.
            EXPECT_NEAR(channel * steps, std::round(channel * steps), 1e-3);
        }
    }
}

// A packed colour has red in its lowest byte, then green, then blue: 10, 20, 30 pack to 10 + 5120
// + 1966080 = 1971210. In -1 all bits are set, so each channel reads 255.
TEST(ObjectEx, ColourSettersAndPackedColours)
{
    struct Case
    {
        const char *name;
        std::function<void(ObjectEx &)> set;
        ColorVector expected;
    };
    const Case cases[] = {
        {"QColor", [](ObjectEx &o) { o.setColor(QColor(10, 20, 30)); }, channels(10, 20, 30)},
        {"packed", [](ObjectEx &o) { o.setColorRgb(10 | 20 << 8 | 30 << 16); }, channels(10, 20, 30)},
        // Bits above 23 are no part of a packed colour.
        {"packed with high bits", [](ObjectEx &o) { o.setColorRgb(0x7f000000 | 10 | 20 << 8 | 30 << 16); },
         channels(10, 20, 30)},
        {"packed -1", [](ObjectEx &o) { o.setColorRgb(-1); }, channels(255, 255, 255)},
        {"vector", [](ObjectEx &o) { o.setColorVector(channels(10, 20, 30)); }, channels(10, 20, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SceneTestObject object;
        c.set(object);
        EXPECT_EQ(object.colorVector(), c.expected);
        EXPECT_TRUE(object.isDisplayDirty());
        const QColor colour = object.color();
        EXPECT_EQ(object.colorRgb(), colour.red() | colour.green() << 8 | colour.blue() << 16);
        EXPECT_EQ(colour.alpha(), 255);
        // A channel stored as 10/255 in float may come back slightly off 10 when multiplied, so
        // the expected side is rounded and not truncated.
        EXPECT_EQ(QColor(colour.red(), colour.green(), colour.blue()),
                  QColor(std::lround(c.expected[0] * 255), std::lround(c.expected[1] * 255),
                         std::lround(c.expected[2] * 255)));
    }
}

TEST(ObjectEx, ShadeColourRedrawsTheLayersOfASliceObject)
{
    // Declared before the copy that points to it, and so destroyed after it.
    SceneTestObject slices;
    slices.setSliceStack(squareStack(3, 0, 1, 0, 0, 2, 2).release());
    slices.updateBoundingBox(true);
    // A copy as createVirtualCopy makes it, reachable by the test.
    SceneTestObject copy;
    // The copy has no slice stack of its own, so its layers can be marked for redrawing only by
    // way of its source object.
    copy.m_isVirtual = true;
    copy.setSourceObject(&slices);
    SceneTestObject mesh;
    struct Case
    {
        const char *name;
        SceneTestObject *object;
        bool redrawn;
    };
    for (const Case &c : {Case{"slice object", &slices, true}, Case{"its copy", &copy, true},
                          Case{"mesh object", &mesh, false}}) {
        SCOPED_TRACE(c.name);
        SceneTestObject *object = c.object;
        // Cleared first, so that a flag left over from the set-up can't pass for the effect of
        // setColor.
        object->m_sliceDisplayDirty = false;
        object->setColor(QColor(1, 2, 3));
        EXPECT_EQ(object->m_sliceDisplayDirty, c.redrawn);
        // The other colours draw no layer.
        object->m_sliceDisplayDirty = false;
        object->setWireColor(QColor(1, 2, 3));
        EXPECT_FALSE(object->m_sliceDisplayDirty);
    }
}

// An object counts as selected if its flag is set, unless busy objects are excluded and it is busy
// or calculating; either of the two is enough. An unselected object stays so whatever the other
// flags are.
TEST(ObjectEx, SelectionExcludingBusyObjects)
{
    struct Case
    {
        bool selected, busy, calculating, excludeBusy, expected;
    };
    const Case cases[] = {
        {true, false, false, true, true},   {true, true, false, true, false}, {true, false, true, true, false},
        {true, true, true, false, true},    {false, false, false, true, false}, {false, true, false, false, false},
    };
    for (const Case &c : cases) {
        // Labels the case by its four inputs as digits: selected, busy and not calculating, with
        // busy objects excluded, reads 1101.
        SCOPED_TRACE(std::to_string(c.selected) + std::to_string(c.busy) + std::to_string(c.calculating)
                     + std::to_string(c.excludeBusy));
        SceneTestObject object;
        object.setSelected(c.selected);
        object.setBusy(c.busy);
        object.m_calculating = c.calculating;
        EXPECT_EQ(object.isSelected(c.excludeBusy), c.expected);
    }
}

// Modes 1 and 2 form a pair, as do 3 and 4, with the odd one active. Toggling swaps within the
// pair, and activating or deactivating picks one side whatever the mode was. Modes 0 and 7 belong
// to no pair and stay as they are. Only 3, not 4, counts as being in the support tab.
TEST(ObjectEx, TabModeToggles)
{
    struct Case
    {
        int mode, toggled, activated, deactivated;
        bool supportTab;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false}, {1, 2, 1, 2, false}, {2, 1, 1, 2, false},
        {3, 4, 3, 4, true},  {4, 3, 3, 4, false}, {7, 7, 7, 7, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        ObjectEx object;
        object.setTabMode(c.mode);
        EXPECT_EQ(object.isInSupportTab(), c.supportTab);
        object.toggleTabModeActive();
        EXPECT_EQ(object.tabMode(), c.toggled);
        // Each operation starts from the case's mode again, since the one before may have changed
        // it.
        object.setTabMode(c.mode);
        object.setTabModeActive(true);
        EXPECT_EQ(object.tabMode(), c.activated);
        object.setTabMode(c.mode);
        object.setTabModeActive(false);
        EXPECT_EQ(object.tabMode(), c.deactivated);
    }
}

// Id, name, colour, lock and tab mode move together. Without the exchange the second object keeps
// its own; with it, the second gets what the first had.
TEST(ObjectEx, TakeIdentityAndExchangeIt)
{
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "exchange" : "take");
        ObjectEx first, second;
        first.setId(1);
        first.setName("first");
        first.setColorVector({0.001f, 0.002f, 0.003f});
        first.setTabMode(1);
        second.setId(2);
        second.setName("second");
        second.setColorVector({0.997f, 0.998f, 0.999f});
        second.setLocked(true);
        second.setTabMode(3);
        const ObjectEx untouched;
        first.takeIdentity(second, swap);
        EXPECT_EQ(first.id(), 2);
        EXPECT_EQ(first.name(), "second");
        EXPECT_EQ(first.colorVector(), (ColorVector{0.997f, 0.998f, 0.999f}));
        EXPECT_TRUE(first.isLocked());
        EXPECT_EQ(first.tabMode(), 3);
        EXPECT_TRUE(first.isDisplayDirty());
        EXPECT_EQ(second.id(), swap ? 1 : 2);
        EXPECT_EQ(second.name(), swap ? "first" : "second");
        EXPECT_EQ(second.colorVector(), swap ? (ColorVector{0.001f, 0.002f, 0.003f}) : (ColorVector{0.997f, 0.998f, 0.999f}));
        // Only the second object starts locked, so an exchange leaves it unlocked and a plain take
        // leaves it locked.
        EXPECT_EQ(second.isLocked(), !swap);
        EXPECT_EQ(second.tabMode(), swap ? 1 : 3);
    }
}

TEST(ObjectEx, EndingSupportEditingDropsTheTreeEdit)
{
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing" : "not editing");
        std::unique_ptr<SceneTestObject> object = importedObject(MeshShapes::cube(10));
        object->supportSet()->addTreeContactPoint({5, 5, 0});
        // Makes sure there is a tree edit to drop; without one, the editing case would pass even
        // if endSupportEditing did nothing.
        ASSERT_NE(object->supportSet()->treeEditSurface(), nullptr);
        object->setSupportEditing(editing);
        object->endSupportEditing();
        // The surface must be gone exactly when editing was on. When it was off, the call has to
        // leave the tree edit alone.
        EXPECT_EQ(object->supportSet()->treeEditSurface() == nullptr, editing);
        EXPECT_FALSE(object->hasSelectedTreeSurface());
    }
}

// Only triangles that are marked and not deleted count. The perimeter sums the edges where the
// counted region ends, so an edge shared by two counted triangles adds nothing.
TEST(ObjectEx, MarkedRegionStatistics)
{
    // The cube of side 3; triangles 2 and 3 make its top face, 4 and 5 its front face.
    const double a = 3;
    struct Case
    {
        const char *name;
        std::vector<int> marked;
        std::vector<int> deleted;
        int count;
        double area, perimeter;
    };
    // With a = 3 one face has area 9 and perimeter 12, its diagonal lying inside. One triangle has
    // area 4.5 and perimeter 6 + 3√2, as the diagonal is now a border; deleting the other half
    // does the same. Two faces have perimeter 24 less their common edge counted twice, 24 - 6 =
    // 18.
    const Case cases[] = {
        {"nothing marked", {}, {}, 0, 0, 0},
        {"one face", {2, 3}, {}, 2, a * a, 4 * a},
        {"one triangle", {2}, {}, 1, a * a / 2, 2 * a + a * std::sqrt(2.0)},
        {"a face with a deleted half", {2, 3}, {3}, 1, a * a / 2, 2 * a + a * std::sqrt(2.0)},
        {"two faces meeting", {2, 3, 4, 5}, {}, 4, 2 * a * a, 6 * a},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new cube for each case, as the marks and deletions are kept in its triangles.
        std::unique_ptr<SceneTestObject> cube = importedObject(MeshShapes::cube(a));
        for (int i : c.marked)
            cube->triangleAt(i)->setMarked(true);
        for (int i : c.deleted)
            cube->triangleAt(i)->setDeleted(true);
        // Starts from sevens so that the case with nothing marked shows the fields being reset to
        // zero, not merely left alone or added to.
        SurfaceInfo info{7, 7, 7};
        cube->surfaceInfoAt(info);
        EXPECT_EQ(info.count, c.count);
        EXPECT_NEAR(info.area, c.area, 1e-9);
        EXPECT_NEAR(info.perimeter, c.perimeter, 1e-9);
    }
}
