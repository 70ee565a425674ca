/*
 * Checks how a SupportParameterSet is written as the Support section of a machine document and
 * read back from it. A table pairs key paths with member pointers; the round-trip test walks it
 * once to fill a set and again to compare what came back. Hand-written Support fragments take the
 * same road: they are wrapped into a whole document, read into a fresh definition, and the set is
 * taken out of that. Their results are compared with a default set to which the expected changes
 * were applied.
 */
#include "MachineDefinition.h"
#include "MachinePackageFixtures.h"
#include "StringUtils.h"
#include "SupportParameterXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every stored member by its key, with a value no default holds.
struct StoredMember
{
    // Group and element name joined by a slash. The whole path labels a failure, while only the
    // part after the slash is searched for as a tag in the written text.
    const char *key;
    // In each row exactly one of number and flag is set. The loops test number and otherwise go
    // through flag, so a row with neither would dereference a null member pointer.
    float SupportParameterSet::*number;
    bool SupportParameterSet::*flag;
    // Read for number rows only. Flag rows are inverted from their default instead, so the 0 or 1
    // standing there has no effect on the test.
    float value;
};

using S = SupportParameterSet;

// Within a group the numbers differ from one another, so two members swapped by the writer or the
// reader show up as a mismatch. Key names are matched letter by letter, the spelling
// CylinderTeethHeigtht included. The last row carries more digits than the file keeps, which lets
// the round trip check the rounding.
const StoredMember storedMembers[] = {
    {"General/Column", nullptr, &S::autoColumn, 0},
    {"General/Wall", nullptr, &S::autoWall, 0},
    {"General/Scaffold", nullptr, &S::autoScaffold, 0},
    {"General/Shoring", nullptr, &S::autoShoring, 0},
    {"General/SurfaceFilter", &S::surfaceFilter, nullptr, 0.35f},
    {"General/IsAddBase", nullptr, &S::addBase, 1},
    {"General/IsAlignSurfaces", nullptr, &S::alignSurfaces, 1},
    {"General/BaseThickness", &S::baseThickness, nullptr, 1.5f},
    {"ConfigTypes/MaxArea", &S::maxArea, nullptr, 12.25f},
    {"ConfigTypes/MinScaleFactor", &S::minScaleFactor, nullptr, 3.125f},
    {"ConfigTypes/MaxAverageWidth", &S::maxAverageWidth, nullptr, 0.75f},
    {"ConfigTypes/MaxDistanceToWall", &S::maxDistanceToWall, nullptr, 2.5f},
    {"Common/Thickness", &S::commonThickness, nullptr, 0.35f},
    {"Common/MaxAngle", &S::commonMaxAngle, nullptr, 42},
    {"Common/OffsetXY", &S::offsetXY, nullptr, 0.2f},
    {"Common/OffsetNoSupport", &S::offsetNoSupport, nullptr, 0.3f},
    {"Common/OffsetVerticalWall", &S::offsetVerticalWall, nullptr, 0.4f},
    {"Column/RibsNumber", &S::columnRibsNumber, nullptr, 4},
    {"Column/IsCreateContour", nullptr, &S::columnCreateContour, 1},
    {"Column/MinSurfaceHeight", &S::columnMinSurfaceHeight, nullptr, 1.1f},
    {"Column/TeethHeight", &S::columnTeethHeight, nullptr, 1.2f},
    {"Column/TeethTopWidth", &S::columnTeethTopWidth, nullptr, 1.3f},
    {"Column/TeethBaseWidth", &S::columnTeethBaseWidth, nullptr, 1.4f},
    {"Column/TeethInsideObject", &S::columnTeethInsideObject, nullptr, 1.5f},
    {"Column/CylinderTeethRadius", &S::columnCylinderTeethRadius, nullptr, 1.6f},
    {"Column/CylinderTopRadius", &S::columnCylinderTopRadius, nullptr, 1.7f},
    {"Column/CylinderBottomRadius", &S::columnCylinderBottomRadius, nullptr, 1.8f},
    {"Column/CylinderTeethHeigtht", &S::columnCylinderTeethHeight, nullptr, 1.9f},
    {"Column/CylinderInsideObject", &S::columnCylinderInsideObject, nullptr, 2.1f},
    {"Wall/MinWidth", &S::wallMinWidth, nullptr, 2.2f},
    {"Wall/MaxWidth", &S::wallMaxWidth, nullptr, 2.3f},
    {"Wall/CrossLineInterval", &S::wallCrossLineInterval, nullptr, 2.4f},
    {"Wall/Height", &S::wallHeight, nullptr, 2.5f},
    {"Wall/LinkWidth", &S::wallLinkWidth, nullptr, 2.6f},
    {"Wall/SlopAngle", &S::wallSlopAngle, nullptr, 2.7f},
    {"Wall/ShapeInterval", &S::wallShapeInterval, nullptr, 2.8f},
    {"Wall/BeamHeight", &S::wallBeamHeight, nullptr, 2.9f},
    {"Wall/IsCreateContour", nullptr, &S::wallCreateContour, 1},
    {"Wall/MinSurfaceHeight", &S::wallMinSurfaceHeight, nullptr, 3.1f},
    {"Wall/TeethHeight", &S::wallTeethHeight, nullptr, 3.2f},
    {"Wall/TeethTopWidth", &S::wallTeethTopWidth, nullptr, 3.3f},
    {"Wall/TeethBaseWidth", &S::wallTeethBaseWidth, nullptr, 3.4f},
    {"Wall/TeethInterval", &S::wallTeethInterval, nullptr, 3.5f},
    {"Wall/TeethInsideObject", &S::wallTeethInsideObject, nullptr, 3.6f},
    {"Scaffold/Height", &S::scaffoldHeight, nullptr, 3.7f},
    {"Scaffold/LinkWidth", &S::scaffoldLinkWidth, nullptr, 3.8f},
    {"Scaffold/SlopAngle", &S::scaffoldSlopAngle, nullptr, 3.9f},
    {"Scaffold/Interval", &S::scaffoldInterval, nullptr, 4.1f},
    {"Scaffold/BeamHeight", &S::scaffoldBeamHeight, nullptr, 4.2f},
    {"Scaffold/IsDrawLowestLine", nullptr, &S::scaffoldDrawLowestLine, 1},
    {"Scaffold/MinLength", &S::scaffoldMinLength, nullptr, 4.3f},
    {"Scaffold/IsCreateContour", nullptr, &S::scaffoldCreateContour, 1},
    {"Scaffold/FilterSegment", &S::scaffoldFilterSegment, nullptr, 4.4f},
    {"Scaffold/TeethHeight", &S::scaffoldTeethHeight, nullptr, 4.5f},
    {"Scaffold/TeethTopWidth", &S::scaffoldTeethTopWidth, nullptr, 4.6f},
    {"Scaffold/TeethBaseWidth", &S::scaffoldTeethBaseWidth, nullptr, 4.7f},
    {"Scaffold/TeethInsideObject", &S::scaffoldTeethInsideObject, nullptr, 4.8f},
    {"Shoring/MaxLength", &S::shoringMaxLength, nullptr, 4.9f},
    {"Shoring/MinLength", &S::shoringMinLength, nullptr, 5.1f},
    {"Shoring/Interval", &S::shoringInterval, nullptr, 5.2f},
    {"Shoring/Notch", &S::shoringNotch, nullptr, 5.3f},
    {"Shoring/Angle", &S::shoringAngle, nullptr, 5.4f},
    {"Shoring/TeethHeight", &S::shoringTeethHeight, nullptr, 5.5f},
    {"Shoring/TeethTopWidth", &S::shoringTeethTopWidth, nullptr, 5.6f},
    {"Shoring/TeethBaseWidth", &S::shoringTeethBaseWidth, nullptr, 5.7f},
    {"Shoring/TeethInterval", &S::shoringTeethInterval, nullptr, 5.8f},
    {"Shoring/TeethInsideObject", &S::shoringTeethInsideObject, nullptr, 5.9f},
    {"Tree/TeethTipInside", &S::treeTeethTipInside, nullptr, 6.1f},
    {"Tree/TeethTipRadius", &S::treeTeethTipRadius, nullptr, 6.2f},
    {"Tree/TeethBaseRadius", &S::treeTeethBaseRadius, nullptr, 6.3f},
    {"Tree/BaseBranchRadius", &S::treeBaseBranchRadius, nullptr, 6.4f},
    {"Tree/TipRadius", &S::treeTipRadius, nullptr, 6.5f},
    {"Tree/BaseRadius", &S::treeBaseRadius, nullptr, 6.123456789f},
};

// The stored members as written: equal texts, equal sets (to six significant digits).
QByteArray supportText(const SupportParameterSet &set)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    // Line breaks between the elements let gtest show a failed comparison as a difference of
    // lines, so the member that differs can be found.
    writer.setAutoFormatting(true);
    // The result is dropped here; the round-trip test is the one that checks it.
    writeSupportParameterSet(writer, set);
    return bytes;
}

// All reads in these tests go through this wrapper with the same other arguments, so two documents
// differ in their Support text and in nothing else.
QByteArray supportDocument(const QByteArray &support)
{
    return machineXml("5.0", "", "", support);
}

// A definition read from a document holding only the Support section given.
MachineDefinition readSupport(const QByteArray &support, bool *read = nullptr)
{
    // Built anew for each call, so a member the document does not name keeps its default. The
    // expected sets below rely on that.
    MachineDefinition definition;
    const bool ok = readDocumentInto(definition, supportDocument(support));
    // The definition is returned even when the read failed, so success has to travel separately. A
    // caller that passes no pointer gets no sign of a failure.
    if (read)
        *read = ok;
    return definition;
}

// Numbers are compared as floatToString text and not as floats, because the document holds
// shortened decimals: 6.123456789 does not come back bit for bit.
TEST(SupportParameterXml, EveryStoredMemberRoundTrips)
{
    SupportParameterSet written;
    for (const StoredMember &member : storedMembers) {
        // Flipping a flag makes it differ from its default whichever way that default goes, so a
        // flag that is never stored or never read cannot pass unnoticed.
        if (member.number)
            written.*member.number = member.value;
        else
            written.*member.flag = !(written.*member.flag);
    }
    // These two must leave their defaults before the write. Otherwise the closing checks, which
    // expect the defaults back, would hold even if the writer stored them.
    written.shoringMinSurfaceHeight = 9;
    written.columnMinRibLength = 9;
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    EXPECT_TRUE(writeSupportParameterSet(writer, written));
    bool read = false;
    // Copied into a set of its own, since the definition it comes from is a temporary that ends
    // with this statement.
    const SupportParameterSet back = readSupport(bytes, &read).supportParameters();
    // After a failed read the members would mostly be defaults, and the loop would only bury the
    // cause under a failure for row after row.
    ASSERT_TRUE(read);
    for (const StoredMember &member : storedMembers) {
        SCOPED_TRACE(member.key);
        const QByteArray key = QByteArray(member.key).split('/').last();
        // The bracket directly after the name asks for an element without attributes that is not
        // self-closed.
        EXPECT_TRUE(bytes.contains("<" + key + ">"));
        if (member.number)
            EXPECT_EQ(floatToString(back.*member.number), floatToString(member.value));
        else
            EXPECT_EQ(back.*member.flag, written.*member.flag);
    }
    // Exact float comparison is right here: the text 0.35 and the literal 0.35f parse to the same
    // float.
    EXPECT_EQ(back.commonThickness, 0.35f);
    // Six significant digits are kept, so 6.123456789 is stored as 6.12346 and the rest is lost
    // for good.
    EXPECT_EQ(back.treeBaseRadius, 6.12346f);
    // Not stored: a read leaves them as the definition held them.
    EXPECT_EQ(back.shoringMinSurfaceHeight, SupportParameterSet().shoringMinSurfaceHeight);
    EXPECT_EQ(back.columnMinRibLength, SupportParameterSet().columnMinRibLength);
}

// A case whose function is empty claims that the reader changed nothing and still reported
// success. That covers missing and empty groups as well as unreadable values: "wide" for
// SurfaceFilter leaves the default and does not fail the document.
TEST(SupportParameterXml, DocumentsReadAsTheReaderTakesThem)
{
    const struct
    {
        const char *name;
        QByteArray support;
        std::function<void(SupportParameterSet &)> expect; // applied to a new set
    } cases[] = {
        {"absent Support", "", [](SupportParameterSet &) {}},
        {"empty Support", "<Support/>", [](SupportParameterSet &) {}},
        {"empty groups", "<Support><General/><Parameters></Parameters></Support>", [](SupportParameterSet &) {}},
        {"IsAddBase 1", "<Support><General><IsAddBase>1</IsAddBase></General></Support>",
         [](SupportParameterSet &set) { set.addBase = true; }},
        {"IsAddBase yes", "<Support><General><IsAddBase>yes</IsAddBase></General></Support>",
         [](SupportParameterSet &) {}},
        {"RibsNumber 3.7", "<Support><Parameters><Column><RibsNumber>3.7</RibsNumber></Column></Parameters></Support>",
         [](SupportParameterSet &set) { set.columnRibsNumber = 3.7f; }},
        {"Tree before Common",
         "<Support><Parameters><Tree><TipRadius>0.5</TipRadius></Tree>"
         "<Common><MaxAngle>40</MaxAngle></Common></Parameters></Support>",
         [](SupportParameterSet &set) {
             // Tree stands before Common in this fragment, so both changes together show that the
             // reader does not depend on the order of blocks.
             set.treeTipRadius = 0.5f;
             set.commonMaxAngle = 40;
         }},
        {"groups in any order, later wins",
         "<Support><ConfigTypes><MaxArea>2</MaxArea><MaxArea>3</MaxArea></ConfigTypes>"
         "<General><Wall>false</Wall></General></Support>",
         [](SupportParameterSet &set) {
             // MaxArea occurs twice, as 2 and then 3; the second text overwrites the first.
             set.maxArea = 3;
             set.autoWall = false;
         }},
        {"not a number", "<Support><General><SurfaceFilter>wide</SurfaceFilter></General></Support>",
         [](SupportParameterSet &) {}},
        {"TeethInterval is no key of Column: what follows it in the block is stepped over",
         "<Support><Parameters><Column><RibsNumber>5</RibsNumber><TeethInterval>2</TeethInterval>"
         "<TeethHeight>3</TeethHeight></Column></Parameters></Support>",
         [](SupportParameterSet &set) { set.columnRibsNumber = 5; }},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        bool read = false;
        // The text is read before anything is compared, and each case starts from its own
        // definition, so no case can leak values into the next.
        const SupportParameterSet back = readSupport(entry.support, &read).supportParameters();
        EXPECT_TRUE(read);
        SupportParameterSet expected;
        entry.expect(expected);
        // One comparison covers the stored members at once, to six digits. It is made on standard
        // strings so that gtest can print them readably.
        EXPECT_EQ(supportText(back).toStdString(), supportText(expected).toStdString());
        // The text comparison passes through the writer on both sides, so a member the writer
        // dropped would look equal. These two are therefore also compared directly and exactly.
        EXPECT_EQ(back.columnRibsNumber, expected.columnRibsNumber);
        EXPECT_EQ(back.addBase, expected.addBase);
    }
}

// Counterpart of the last case above. The same unknown key in Column is tolerated there because no
// block comes after Column; here Wall follows, and the whole read reports failure.
TEST(SupportParameterXml, BlockEndedEarlyMakesTheDocumentFailWhereAnotherBlockFollows)
{
    // Starts as true, so the expectation can only hold if the read itself reported false. The
    // returned definition is ignored, as nothing is promised about its values.
    bool read = true;
    readSupport("<Support><Parameters><Column><TeethInterval>2</TeethInterval><TeethHeight>3</TeethHeight>"
                "</Column><Wall><Height>1</Height></Wall></Parameters></Support>",
                &read);
    EXPECT_FALSE(read);
}

} // namespace
