/*
 * Pins down what the settings store returns for missing, written, malformed and out-of-range
 * values, and where its files and folders lie. The tests write through the store's setters or put
 * raw values into a group's file, then read back through the getters. Each test works on the fresh
 * store of its fixture, so a value that was not written in the test must come out as the default.
 */
#include "FreshSettingsStore.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <functional>

namespace {

using SettingsStoreTest = FreshSettingsStore;

// Writes straight into a group's file, as another program (or an older version) would.
void storeRaw(SettingsGroup group, const QString &key, const QVariant &value)
{
    // The local QSettings writes its pending change when it goes out of scope, so the value is in
    // the file before the caller reads it through the store.
    QSettings file(settingsGroupFileName(group), QSettings::IniFormat);
    file.setValue(key, value);
}

} // namespace

TEST_F(SettingsStoreTest, FreshSystemReadsTheDefaults)
{
    // The fallback passed in does not decide these two flags: true is passed and false comes back.
    // For MainWindowMaximized below, the caller's fallback is what returns.
    EXPECT_FALSE(getSettingsFlag(BooleanKey::RibbonMinimized, true));
    EXPECT_FALSE(getSettingsFlag(BooleanKey::ObjectColorRandom, true));
    EXPECT_TRUE(getSettingsFlag(BooleanKey::MainWindowMaximized, true));
    EXPECT_FALSE(getSettingsFlag(BooleanKey::MainWindowMaximized, false));
    EXPECT_TRUE(getSettingsFlag(BooleanKey::ShowSquaresEnable, true));
    // QSize(-1, -1) is what a default-built QSize holds, and isValid() is false for it. Callers
    // can tell from this that no size is stored.
    EXPECT_EQ(getSettingsSize(GeneralKey::MainWindowSize), QSize(-1, -1));
    EXPECT_EQ(getObjectColor(ColorKey::ObjectColor), QColor(175, 175, 175, 255));
    EXPECT_EQ(getSettingsNumber(GeneralKey::PreferencesSquareWidth, 10.0), 10.0);
    EXPECT_EQ(getLanguage(), QString("English (default)"));
    EXPECT_EQ(getFontSize(), 11.0);
    EXPECT_EQ(readOverSmallConversion(), 15.0);
    EXPECT_EQ(readOverBigConversion(), 40.0);
    EXPECT_FALSE(readConvertOverSmall());
    EXPECT_FALSE(readConvertOverBig());
    EXPECT_FALSE(readConvertSlcToSolid());
    EXPECT_TRUE(getSettingsPath(PathKey::OpenedProject).isEmpty());
    // Starts with an entry in the list, to show that the getter empties the caller's list when
    // nothing is stored instead of leaving or extending it.
    QStringList recent{"left over"};
    getSettingsPathList(PathKey::RecentObjects, recent);
    EXPECT_TRUE(recent.isEmpty());

    QStringList notes;
    EXPECT_FALSE(getNotePreferences(notes));
    // Six texts come back even when none is stored, so a caller may index the list without
    // checking the result first.
    EXPECT_EQ(notes, QStringList({"", "", "", "", "", ""}));
}

TEST_F(SettingsStoreTest, WrittenValuesSurviveReopening)
{
    setSettingsFlag(BooleanKey::RibbonMinimized, true);
    setSettingsSize(GeneralKey::MainWindowSize, QSize(1280, 800));
    setSettingsNumber(GeneralKey::PreferencesSquareWidth, 12.5);
    setLanguage("fr");
    setObjectColor(ColorKey::ObjectColor, QColor(10, 20, 30));
    setSettingsPath(PathKey::OpenedProject, "/projects/last");
    setSettingsPathList(PathKey::RecentProjects, {"/a.vmpx", "/b.vmp"});
    setDialogPosition(DialogKey::PosImportFromProject, QPoint(40, 50));
    writeOverBigConversion(55.0);
    writeConvertSlcToSolid(true);

    // What lies on disk, in the group's own file under the program's folder.
    const QString general = settingsGroupFileName(SettingsGroup::General);
    EXPECT_TRUE(general.endsWith("/Tessavo/Velmora-Demo/General.conf")) << general.toStdString();
    EXPECT_TRUE(QFileInfo::exists(general));
    // Reads the file with a separate QSettings, so the key name "Language" and the group's file
    // name are checked without the store's own getters.
    QSettings reopened(general, QSettings::IniFormat);
    EXPECT_EQ(reopened.value("Language").toString(), QString("fr"));

    EXPECT_TRUE(getSettingsFlag(BooleanKey::RibbonMinimized, false));
    EXPECT_EQ(getSettingsSize(GeneralKey::MainWindowSize), QSize(1280, 800));
    EXPECT_EQ(getSettingsNumber(GeneralKey::PreferencesSquareWidth, 10.0), 12.5);
    EXPECT_EQ(getLanguage(), QString("fr"));
    EXPECT_EQ(getObjectColor(ColorKey::ObjectColor), QColor(10, 20, 30, 255));
    EXPECT_EQ(getSettingsPath(PathKey::OpenedProject), QString("/projects/last"));
    QStringList recent;
    getSettingsPathList(PathKey::RecentProjects, recent);
    EXPECT_EQ(recent, QStringList({"/a.vmpx", "/b.vmp"}));
    EXPECT_EQ(readOverBigConversion(), 55.0);
    EXPECT_TRUE(readConvertSlcToSolid());
    // Reads the stored point itself. getDialogPosition() also takes a frame, so its result need
    // not be the bare point.
    EXPECT_EQ(QSettings(settingsGroupFileName(SettingsGroup::DialogsPosition), QSettings::IniFormat)
                  .value("PosImportFromProject")
                  .toPoint(),
              QPoint(40, 50));
}

TEST_F(SettingsStoreTest, NotePreferencesAreCompleteOnlyWithAllSix)
{
    setNotePreferences("Arial", "#000000", "#ffffff", "#ff0000", "#00ff00", "1");
    QStringList texts;
    EXPECT_TRUE(getNotePreferences(texts));
    EXPECT_EQ(texts, QStringList({"Arial", "#000000", "#ffffff", "#ff0000", "#00ff00", "1"}));

    // One empty text, here the fourth, makes the set incomplete. The list still has six entries
    // with the gap at index 3, and since the same list is passed again, its size shows that the
    // getter replaces the contents and does not append.
    setNotePreferences("Arial", "#000000", "#ffffff", "", "#00ff00", "1");
    EXPECT_FALSE(getNotePreferences(texts));
    EXPECT_EQ(texts.size(), 6);
    EXPECT_TRUE(texts[3].isEmpty());
}

TEST_F(SettingsStoreTest, StoredValuesOfTheWrongKindConvertWithoutHarm)
{
    // Each case stores its values and then checks them. The cases share one store and run in the
    // order of the table, so what an earlier case wrote is still there for the later ones.
    struct Case
    {
        const char *name;
        std::function<void()> store;
        std::function<void()> check;
    } cases[] = {
        {"text for a number reads 0",
         [] { storeRaw(SettingsGroup::General, "PreferencesSquareWidth", "wide"); },
         [] { EXPECT_EQ(getSettingsNumber(GeneralKey::PreferencesSquareWidth, 10.0), 0.0); }},
        {"text for a size is the invalid size",
         [] { storeRaw(SettingsGroup::General, "MainWindowSize", "big"); },
         [] { EXPECT_FALSE(getSettingsSize(GeneralKey::MainWindowSize).isValid()); }},
        {"colour components are truncated and clamped",
         [] {
             // Clamping gives 300 -> 255 and -5 -> 0. The text "100.9" is parsed as a number and
             // loses its fraction, giving 100.
             storeRaw(SettingsGroup::Colors, "ObjectColorRed", 300);
             storeRaw(SettingsGroup::Colors, "ObjectColorGreen", -5);
             storeRaw(SettingsGroup::Colors, "ObjectColorBlue", "100.9");
         },
         [] { EXPECT_EQ(getObjectColor(ColorKey::ObjectColor), QColor(255, 0, 100, 255)); }},
        {"a colour component that is text reads 0",
         [] {
             // Writes all three components again, since the case before left its own values under
             // the same keys. The expected colour is 10, then 0 for the text, then 20 from 20.5.
             storeRaw(SettingsGroup::Colors, "ObjectColorRed", 10);
             storeRaw(SettingsGroup::Colors, "ObjectColorGreen", "green");
             storeRaw(SettingsGroup::Colors, "ObjectColorBlue", 20.5);
         },
         [] { EXPECT_EQ(getObjectColor(ColorKey::ObjectColor), QColor(10, 0, 20, 255)); }},
        {"a position that is text reads as no position",
         [] { storeRaw(SettingsGroup::DialogsPosition, "PosRotate", "top left"); },
         [] {
             const QRect frame(0, 0, 100, 80);
             // Nothing is stored for PosTranslate, so its result for the same frame is the answer
             // for no position. Comparing the two avoids writing that position into the test.
             EXPECT_EQ(getDialogPosition(DialogKey::PosRotate, frame),
                       getDialogPosition(DialogKey::PosTranslate, frame));
         }},
        {"an index outside its table reads the default and writes nothing",
         [] {
             setSettingsFlag(99, true);
             setSettingsNumber(-1, 3.0);
         },
         [] {
             EXPECT_TRUE(getSettingsFlag(99, true));
             EXPECT_FALSE(getSettingsFlag(99, false));
             EXPECT_EQ(getSettingsNumber(-1, 7.0), 7.0);
             // Colours were stored by the cases above, yet an index outside the table gives the
             // default grey and not the last colour written.
             EXPECT_EQ(getObjectColor(5), QColor(175, 175, 175));
             // Holds because no earlier case writes to the Booleans group. A new case that stores
             // a flag has to come after this one.
             EXPECT_TRUE(QSettings(settingsGroupFileName(SettingsGroup::Booleans), QSettings::IniFormat)
                             .allKeys()
                             .isEmpty());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        c.check();
    }
}

TEST_F(SettingsStoreTest, CorruptFileReadsAsDefaults)
{
    const QString general = settingsGroupFileName(SettingsGroup::General);
    // Nothing has been written yet in this test, so the folder may not exist, and opening a file
    // for writing does not make its folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(general).path()));
    QFile file(general);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const char garbage[] = "\x00\xff[[[\nLanguage\n=\x01\x02@Size(\n\xfe\xfd";
    // The length comes from sizeof because the bytes start with a zero, at which a string function
    // would stop. The 1 taken off is the terminator the literal adds.
    file.write(garbage, sizeof garbage - 1);
    file.close();

    EXPECT_EQ(getLanguage(), QString("English (default)"));
    EXPECT_EQ(getSettingsSize(GeneralKey::MainWindowSize), QSize(-1, -1));
    EXPECT_EQ(getSettingsNumber(GeneralKey::PreferencesSquareWidth, 10.0), 10.0);
    // Writing still works, and the value written reads back.
    setLanguage("de");
    // Shows that a damaged file does not block later use: the setter's value is found again
    // although the file began as garbage.
    EXPECT_EQ(getLanguage(), QString("de"));
}

TEST_F(SettingsStoreTest, FixedFoldersAreMadePrivateAndIgnoreTheStore)
{
    // Nothing made this folder in the test beforehand. Asking for the path is expected to return a
    // folder that exists.
    const QString library = getSettingsPath(PathKey::MachinesLibrary);
    EXPECT_TRUE(library.endsWith("/Tessavo/Velmora-Demo/MachinesLibrary")) << library.toStdString();
    EXPECT_TRUE(library.startsWith(home.path() + '/')) << library.toStdString();
    EXPECT_TRUE(QFileInfo(library).isDir());
    // Keeps just the read bits of group and others. An empty result means that neither may read
    // the folder, whatever the owner's bits are.
    const QFile::Permissions visible = QFile::permissions(library) & (QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(visible, QFile::Permissions());

    // Tries both ways to move a fixed folder, the setter for one and a raw value in the Paths file
    // for the other. Neither may change the path returned.
    setSettingsPath(PathKey::MachinesLibrary, "/somewhere/else");
    storeRaw(SettingsGroup::Paths, "Materials", "/elsewhere");
    EXPECT_EQ(getSettingsPath(PathKey::MachinesLibrary), library);
    // The expected path is built from the library's parent, so the two folders have to be siblings
    // under the program's folder.
    EXPECT_EQ(getSettingsPath(PathKey::Materials), QFileInfo(library).path() + "/Materials");
    for (int index : {PathKey::Machines, PathKey::PRV, PathKey::Materials}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(QFileInfo(getSettingsPath(index)).isDir());
    }
}
