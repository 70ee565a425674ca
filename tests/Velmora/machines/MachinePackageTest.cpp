/*
 * Builds real zip packages in a temporary folder and runs load and save over them. The load tests
 * wrap an XML document as the entry machine.xml, then look at the fields, the unit in force and
 * the result code: 0 for accepted, 1 for a refused package, 2 for a refused version. The save
 * tests start from a loaded Alpha.vpl, change its name or fields and compare the files and bytes
 * left in the folder. A refused load still moves packagePath to the path it was given, which one
 * of the save tests relies on.
 */
#include "CapturedLog.h"
#include "FixtureFiles.h"
#include "MachineDefinition.h"
#include "MachinePackageFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The values here and in samplePlatform all differ from those of a new definition, so a field that
// load skipped would show.
const QByteArray sampleBasic = "<Model>Bench</Model><MeasurementUnit>INCH</MeasurementUnit>"
                               "<Material Name=\"Grey\" Thickness=\"50\"/>";
const QByteArray samplePlatform = "<Width>64</Width><Depth>40</Depth><Height>120</Height>"
                                  "<ImageWidth>1920</ImageWidth><ImageHeight>1080</ImageHeight>";

#include "GoldenMachineXml.h"

// Each test gets its own folder, removed with the fixture, and starts and ends with millimetres in
// force.
class MachinePackage : public testing::Test
{
protected:
    QString pathOf(const QString &fileName) const { return folder.filePath(fileName); }

    // A failed write is recorded but doesn't stop the test, because ASSERT macros can't be used in
    // a function that returns a value.
    QString packageWith(const QString &fileName, const PackageEntries &entries) const
    {
        const QString path = pathOf(fileName);
        EXPECT_TRUE(writePackage(path, entries));
        return path;
    }

    QString packageOf(const QString &fileName, const QByteArray &document) const
    {
        return packageWith(fileName, {{QStringLiteral("machine.xml"), document}});
    }

    // A definition saved as Alpha.vpl in the test's folder.
    MachineDefinition savedAlpha()
    {
        // The file is written by the fixture's own helper, not by save, so the save tests start
        // from a package that save had no part in.
        MachineDefinition definition;
        EXPECT_TRUE(definition.load(packageOf("Alpha.vpl", machineXml("5.0", sampleBasic, samplePlatform)), true));
        return definition;
    }

    UnitStateReset units;
    QTemporaryDir folder;
};

TEST_F(MachinePackage, SavedDefinitionLoadsBackEqual)
{
    MachineDefinition definition = savedAlpha();
    // The angle brackets, ampersand and quotes have to be escaped in the XML and come back
    // unchanged.
    definition.setModel(QStringLiteral("Bench <2> & \"friends\""));
    definition.setMeasurementUnit(MeasurementUnitMillimetre);
    // These sizes are exact in binary, so they compare equal without rounding. The 0.35f below is
    // not, and returns equal only if enough digits are written.
    definition.setPlatformSize(55.25f, 36.5f, 99.75f, false);
    definition.setImageSize({2560, 1600});
    definition.supportParameters().wallSlopAngle = 0.35f;
    ASSERT_TRUE(definition.save(false));

    MachineDefinition loaded;
    int code = -1;
    ASSERT_TRUE(loaded.load(pathOf("Alpha.vpl"), true, &code));
    EXPECT_EQ(code, 0);
    // Comparing the documents covers every value that is written. The field checks below catch a
    // value that both documents would lack.
    EXPECT_EQ(loaded.machineXmlDocument(), definition.machineXmlDocument());
    EXPECT_EQ(loaded.model(), definition.model());
    EXPECT_EQ(loaded.materialName(), QStringLiteral("Grey"));
    EXPECT_EQ(loaded.materialThickness(), 50u);
    EXPECT_EQ(loaded.versionText(), QStringLiteral("5.0"));
    float width = 0, depth = 0, height = 0;
    loaded.platformSize(width, depth, height, false);
    EXPECT_EQ(width, 55.25f);
    EXPECT_EQ(loaded.supportParameters().wallSlopAngle, 0.35f);
    EXPECT_EQ(loaded.name(), QStringLiteral("Alpha"));
}

TEST_F(MachinePackage, VersionRuleAcceptsFromFive)
{
    // A version needs exactly two parts, so "5" and "5.0.1" are refused. The first part counts as
    // a number: "12.1" passes, though as text it sorts before "5.0".
    const struct
    {
        const char *version; // null: no Version element
        int code;
    } cases[] = {{"5.0", 0}, {"5.7", 0}, {"12.1", 0}, {"4.9", 2},     {"4.99", 2},
                 {"5", 2},   {"5.0.1", 2}, {"abc", 2}, {nullptr, 2}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.version ? entry.version : "missing");
        // A null version becomes a null QByteArray, for which machineXml leaves the Version
        // element out.
        const QString path = packageOf("Versioned.vpl", machineXml(entry.version, sampleBasic, samplePlatform));
        MachineDefinition definition;
        int code = -1;
        EXPECT_EQ(definition.load(path, true, &code), entry.code == 0);
        EXPECT_EQ(code, entry.code);
        // The name is taken only from an accepted package, while the path is kept either way.
        EXPECT_EQ(definition.name(), entry.code == 0 ? QStringLiteral("Versioned") : QString());
        EXPECT_EQ(definition.packagePath(), path);
    }
}

TEST_F(MachinePackage, NameIsTheFileNameUpToItsFirstDot)
{
    MachineDefinition definition;
    ASSERT_TRUE(definition.load(packageOf("My.Printer.vpl", machineXml("5.0", sampleBasic, samplePlatform)), true));
    EXPECT_EQ(definition.name(), QStringLiteral("My"));
}

TEST_F(MachinePackage, BasicValuesReadAsStored)
{
    // Only the exact text "MM" means millimetres (0); other text, even none, means inches (1). A
    // bare Material clears name and thickness, but a thickness that can't be read leaves the old
    // one: 4294967296 is one more than a quint32 holds, so 25 stays. Rows without a unit element
    // keep the 0 loaded from Old.vpl.
    const struct
    {
        const char *name;
        QByteArray basic;
        int unit;
        const char *material;
        quint32 thickness; // starting from a definition holding "Old", 25
    } cases[] = {
        {"lower-case mm is inches", "<MeasurementUnit>mm</MeasurementUnit>", 1, "Old", 25},
        {"MM is millimetres", "<MeasurementUnit>MM</MeasurementUnit>", 0, "Old", 25},
        {"empty unit is inches", "<MeasurementUnit/>", 1, "Old", 25},
        {"bare Material", "<Material/>", 0, "", 0},
        {"thickness not a number", "<Material Name=\"N\" Thickness=\"thick\"/>", 0, "N", 25},
        {"thickness above 32 bits", "<Material Name=\"N\" Thickness=\"4294967296\"/>", 0, "N", 25},
    };
    const QString oldPath = packageOf("Old.vpl", machineXml("5.0", "<MeasurementUnit>MM</MeasurementUnit>"
                                                                   "<Material Name=\"Old\" Thickness=\"25\"/>",
                                                            samplePlatform));
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        MachineDefinition definition;
        // Both loads go into the same definition, so what the second package doesn't set is seen
        // to survive from the first.
        ASSERT_TRUE(definition.load(oldPath, true));
        const QString path = packageOf("Case.vpl", machineXml("5.0", entry.basic, samplePlatform));
        ASSERT_TRUE(definition.load(path, true));
        EXPECT_EQ(definition.measurementUnit(), entry.unit);
        EXPECT_EQ(definition.materialName(), QString::fromLatin1(entry.material));
        EXPECT_EQ(definition.materialThickness(), entry.thickness);
    }
}

TEST_F(MachinePackage, PlatformNumbersThatAreNoFiniteFloatLeaveTheFieldAlone)
{
    // Text that gives no finite float keeps the default 55, and 1e999 is among it, being too
    // large. Zero and negative widths are stored as they are, so code that uses the size must cope
    // with them. A number followed by other text counts up to that text: "12.5mm" reads as 12.5.
    const struct
    {
        const char *width;
        float expected; // starting from 55
    } cases[] = {{"nan", 55}, {"inf", 55}, {"1e999", 55}, {"wide", 55}, {"", 55},
                 {"-3", -3},  {"0", 0},    {"12.5mm", 12.5f}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.width);
        MachineDefinition definition;
        const QByteArray platform = QByteArray("<Width>") + entry.width + "</Width>";
        ASSERT_TRUE(definition.load(packageOf("Numbers.vpl", machineXml("5.0", sampleBasic, platform)), true));
        float width = 0, depth = 0, height = 0;
        definition.platformSize(width, depth, height, false);
        EXPECT_EQ(width, entry.expected);
    }
}

TEST_F(MachinePackage, OnlyTheLastOpenableEntryDecides)
{
    const QByteArray document = machineXml("5.0", sampleBasic, samplePlatform);
    MachineDefinition definition;
    int code = -1;
    // The good document comes first here, but notes.txt is the last entry and is no machine
    // document, so the load fails. Nothing of the earlier entry is kept, as the empty model shows.
    EXPECT_FALSE(definition.load(packageWith("After.vpl", {{"machine.xml", document}, {"notes.txt", "x"}}), true, &code));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(definition.model().isEmpty());
    EXPECT_TRUE(definition.load(packageWith("Before.vpl", {{"notes.txt", "x"}, {"machine.xml", document}}), true, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(definition.model(), QStringLiteral("Bench"));
}

TEST_F(MachinePackage, UnknownSectionUnderMachineFails)
{
    QByteArray document = machineXml("5.0", sampleBasic, samplePlatform);
    // The unknown section follows valid ones, so the load fails even though all that came before
    // it was acceptable.
    document.replace("</Machine>", "<Printer>x</Printer></Machine>");
    MachineDefinition definition;
    int code = -1;
    EXPECT_FALSE(definition.load(packageOf("Printer.vpl", document), true, &code));
    EXPECT_EQ(code, 1);
}

// Every bad package gives false, code 1, one WARN line and leaves the definition and the unit
// in force as they were.
TEST_F(MachinePackage, BadPackagesAreRefusedAndChangeNothing)
{
    const QByteArray good = machineXml("5.0", sampleBasic, samplePlatform);
    const QByteArray goodPackage = [&] {
        const QString path = packageOf("Good.vpl", good);
        return readFile(path);
    }();
    QByteArray manyEntriesLast;
    // The 65 small entries and machine.xml make 66. The good document is last, where it would
    // otherwise be accepted, so only the number of entries can be the reason for refusal.
    PackageEntries many;
    for (int i = 0; i < 65; ++i)
        many.push_back({QStringLiteral("e%1.txt").arg(i), "x"});
    many.push_back({"machine.xml", good});
    QByteArray deep = "<?xml version=\"1.0\"?><Machine>";
    for (int i = 0; i < 200; ++i)
        deep += "<Support>";
    deep += "</Machine>";

    // The package is made by a function because most cases write the same Bad.vpl; each file has
    // to be built just before its own load.
    struct Case
    {
        const char *name;
        std::function<QString()> make;
    };
    // Several cases stay valid in all but one respect. The truncated file loses the zip directory,
    // which stands at the end of an archive. The bomb adds 4 MiB of blanks after the root element,
    // which XML allows and which compress to very little, so only the unpacked size counts against
    // it.
    const std::vector<Case> cases = {
        {"not a zip", [&] { writeFile(pathOf("Bad.vpl"), "plain text, no archive"); return pathOf("Bad.vpl"); }},
        {"empty file", [&] { writeFile(pathOf("Bad.vpl"), ""); return pathOf("Bad.vpl"); }},
        {"truncated", [&] { writeFile(pathOf("Bad.vpl"), goodPackage.left(goodPackage.size() / 2)); return pathOf("Bad.vpl"); }},
        {"directory", [&] { QDir(folder.path()).mkdir("x.vpl"); return pathOf("x.vpl"); }},
        {"missing file", [&] { return pathOf("Nowhere.vpl"); }},
        {"parent entry", [&] { return packageWith("Bad.vpl", {{"../machine.xml", good}}); }},
        {"absolute entry", [&] { return packageWith("Bad.vpl", {{"/machine.xml", good}}); }},
        {"entry in a folder", [&] { return packageWith("Bad.vpl", {{"sub/machine.xml", good}}); }},
        {"more than 64 entries", [&] { return packageWith("Bad.vpl", many); }},
        {"bomb", [&] { return packageOf("Bad.vpl", good + QByteArray(4 * 1024 * 1024, ' ')); }},
        {"not well-formed", [&] { return packageOf("Bad.vpl", "<Machine><Basic></Machine>"); }},
        {"DOCTYPE", [&] {
             // The document is well-formed and has no Version element. Code 1 instead of 2
             // therefore shows that it is refused before the version rule is applied.
             return packageOf("Bad.vpl", "<?xml version=\"1.0\"?><!DOCTYPE Machine [<!ENTITY a \"aaaa\">]>"
                                         "<Machine><Basic><Model>&a;</Model></Basic></Machine>");
         }},
        {"wrong root", [&] { return packageOf("Bad.vpl", "<Printer><Basic><Model>X</Model></Basic></Printer>"); }},
        {"deep nesting", [&] { return packageOf("Bad.vpl", deep); }},
        {"element after Material", [&] {
             // Material has to be the last element of Basic; a Model after it refuses the whole
             // package.
             return packageOf("Bad.vpl", machineXml("5.0", "<Material/><Model>Late</Model>", samplePlatform));
         }},
        {"refused after Basic", [&] {
             // Basic and Platform have been read by the time the stray element turns up, so this
             // case shows that values already read don't reach the definition.
             QByteArray document = good;
             return packageOf("Bad.vpl", document.replace("</Platform>", "</Platform><Printer/>"));
         }},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        MachineDefinition definition;
        // Millimetres and width 11 differ from the INCH and 64 of the sample document, so even a
        // partly applied package would change the document compared below.
        ASSERT_TRUE(definition.load(packageOf("Previous.vpl", machineXml("5.0", "<MeasurementUnit>MM</MeasurementUnit>",
                                                                         "<Width>11</Width>")),
                                    true));
        const QByteArray before = definition.machineXmlDocument();
        const QString path = entry.make();
        // Starts capturing only after the good load and the building of the bad package, so the
        // one line counted comes from the load under test.
        CapturedLog log(VLOG::Warn);
        int code = -1;
        EXPECT_FALSE(definition.load(path, true, &code));
        EXPECT_EQ(code, 1);
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.linesWith(QStringLiteral("refused")), 1);
        EXPECT_EQ(definition.machineXmlDocument(), before);
        EXPECT_TRUE(currentUnit());
        // The name is emptied and the path moves on although the other fields stay. The unchanged
        // document doesn't show this, so both are checked by themselves.
        EXPECT_TRUE(definition.name().isEmpty());
        EXPECT_EQ(definition.packagePath(), path);
        QFile::remove(pathOf("Bad.vpl"));
    }
}

TEST_F(MachinePackage, RefusedVersionLeavesUnitAndFieldsAsTheyWere)
{
    MachineDefinition definition;
    ASSERT_TRUE(definition.load(packageOf("Mm.vpl", machineXml("5.0", "<MeasurementUnit>MM</MeasurementUnit>", "")), false));
    const QByteArray before = definition.machineXmlDocument();
    // The override is on for both loads below. It doesn't keep the accepted inch package from
    // changing what currentUnit() returns.
    setUnitOverrideEnabled(true);
    int code = -1;
    EXPECT_FALSE(definition.load(packageOf("Old.vpl", machineXml("4.9", sampleBasic, samplePlatform)), false, &code));
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(currentUnit());
    EXPECT_EQ(definition.machineXmlDocument(), before);

    // An accepted package hands its unit over.
    EXPECT_TRUE(definition.load(packageOf("Inch.vpl", machineXml("5.0", sampleBasic, samplePlatform)), false));
    EXPECT_FALSE(currentUnit());
}

TEST_F(MachinePackage, UnreadableFileIsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser reads any file";
    const QString path = packageOf("Locked.vpl", machineXml("5.0", sampleBasic, samplePlatform));
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    MachineDefinition definition;
    int code = -1;
    EXPECT_FALSE(definition.load(path, true, &code));
    EXPECT_EQ(code, 1);
}

TEST_F(MachinePackage, PathForNameFollowsTheName)
{
    MachineDefinition definition = savedAlpha();
    // Null means that the name still fits the package's file, and a change of case alone, "alpha"
    // for Alpha.vpl, counts as fitting. Any other name gives a path in the package's own folder.
    EXPECT_TRUE(definition.pathForName().isNull());
    definition.setName(QStringLiteral("alpha"));
    EXPECT_TRUE(definition.pathForName().isNull());
    definition.setName(QStringLiteral("Beta"));
    EXPECT_EQ(definition.pathForName(), folder.path() + QStringLiteral("/Beta.vpl"));
}

TEST_F(MachinePackage, RenamedSaveRemovesTheOldPackageOnlyWhenAsked)
{
    MachineDefinition definition = savedAlpha();
    definition.setName(QStringLiteral("Beta"));
    ASSERT_TRUE(definition.save(true));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"Beta.vpl"}));
    // The path follows a successful save, so the next rename starts from Beta.vpl and no longer
    // from Alpha.vpl.
    EXPECT_EQ(definition.packagePath(), pathOf("Beta.vpl"));

    definition.setName(QStringLiteral("Gamma"));
    ASSERT_TRUE(definition.save(false));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"Beta.vpl", "Gamma.vpl"}));

    definition.setModel(QStringLiteral("Changed"));
    // The name hasn't changed since the last save, so the old package and the target are one file.
    // Asking for removal must not delete what was just written.
    ASSERT_TRUE(definition.save(true));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"Beta.vpl", "Gamma.vpl"}));
    MachineDefinition loaded;
    ASSERT_TRUE(loaded.load(pathOf("Gamma.vpl"), true));
    EXPECT_EQ(loaded.model(), QStringLiteral("Changed"));
}

// Whether the old package is the target is the file system's answer, not a comparison of
// texts: on a case-sensitive one alpha.vpl is another file, and Alpha.vpl goes.
TEST_F(MachinePackage, SameFileIsDecidedByTheFileSystem)
{
    MachineDefinition definition = savedAlpha();
    definition.setName(QStringLiteral("alpha"));
    ASSERT_TRUE(definition.save(true));
    // Nothing has written a file spelled ALPHA.vpl, so it can exist only where the file system
    // ignores case. There the directory entry keeps its first spelling, Alpha.vpl.
    const bool caseSensitive = !QFileInfo::exists(pathOf("ALPHA.vpl"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList({caseSensitive ? "alpha.vpl" : "Alpha.vpl"}));
    // Loading from packagePath proves on either kind of file system that the saved file was not
    // removed as the old one.
    EXPECT_TRUE(definition.load(definition.packagePath(), true));
}

TEST_F(MachinePackage, FailedSaveKeepsTheOldPackage)
{
    MachineDefinition definition = savedAlpha();
    const QByteArray oldBytes = readFile(pathOf("Alpha.vpl"));
    definition.setModel(QStringLiteral("Changed"));

    // A directory in the target's place makes the save fail without changing permissions, so this
    // also works for the superuser.
    QDir(folder.path()).mkdir("Target.vpl");
    definition.setName(QStringLiteral("Target"));
    EXPECT_FALSE(definition.save(true));
    EXPECT_EQ(definition.packagePath(), pathOf("Alpha.vpl"));
    EXPECT_EQ(readFile(pathOf("Alpha.vpl")), oldBytes);

    // An empty name gives no file name to save under, so save has to refuse it.
    definition.setName(QString());
    EXPECT_FALSE(definition.save(true));

    MachineDefinition elsewhere = savedAlpha();
    // This load is meant to fail: it moves packagePath into a folder that doesn't exist and
    // empties the name. With the name set again, save has a target it can't create.
    elsewhere.load(folder.path() + QStringLiteral("/missing/Alpha.vpl"), true);
    elsewhere.setName(QStringLiteral("Alpha"));
    EXPECT_FALSE(elsewhere.save(true));
    EXPECT_EQ(readFile(pathOf("Alpha.vpl")), oldBytes);
}

TEST_F(MachinePackage, SaveIntoReadOnlyFolderKeepsTheOldBytes)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    MachineDefinition definition = savedAlpha();
    const QByteArray oldBytes = readFile(pathOf("Alpha.vpl"));
    definition.setModel(QStringLiteral("Changed"));
    // Alpha.vpl itself stays writable; only creating or renaming files in the folder is barred. A
    // save that overwrote the package in place would still succeed here and lose the old bytes.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(definition.save(false));
    // Write access has to come back before the fixture ends, or the temporary folder couldn't be
    // emptied and removed.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readFile(pathOf("Alpha.vpl")), oldBytes);
}

TEST_F(MachinePackage, SavedDocumentMatchesTheGoldenText)
{
    MachineDefinition definition = savedAlpha();
    // The changed values cover a fraction, whole numbers, a float with no exact binary form and a
    // flag, so the golden text fixes how each of them is written.
    definition.setPlatformSize(55.25f, 36, 100, false);
    definition.supportParameters().columnRibsNumber = 4;
    definition.supportParameters().wallTeethInterval = 0.35f;
    definition.supportParameters().addBase = true;
    ASSERT_TRUE(definition.save(false));
    const QByteArray golden = goldenMachineXml;
    // Compared byte for byte, so a change in element order, spacing or number format fails here
    // even if load would still read the file. The std::string form lets a failure print as
    // readable text.
    EXPECT_EQ(machineXmlEntryOf(pathOf("Alpha.vpl")).toStdString(), golden.toStdString());
}

} // namespace
