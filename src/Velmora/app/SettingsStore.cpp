/*
 * Maps numeric setting indexes to key names and reads or writes them through a QSettings object
 * opened for that one call. Each settings group is a store of its own, and the typed getters and
 * setters mostly funnel through keyAt, then readValue or writeValue. An index outside its table
 * becomes an empty key, which reads as the fallback and writes nothing. Colours and note
 * preferences open their group directly, because they handle several keys at once. Some folder
 * paths are not stored values at all but are worked out, and created, when asked for.
 */
#include "SettingsStore.h"

#include "AppIdentity.h"
#include "DialogPosition.h"
#include "PlatformPaths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

// No settings object outlives the call that opens it: QSettings objects of one file may be
// used on several threads at once, one object may not, and none may exist before main.

namespace {

// In this and the following tables the position is the index callers pass, so the order must match
// the key constants. Moving an entry would make an index read a value stored under another name.
constexpr std::array<const char *, 6> GeneralKeys = {"MainWindowSize",      "PreferencesSquareWidth",
                                                     "Language",            "FontSize",
                                                     "OverSmallConversion", "OverBigConversion"};
// The strings are the names in the user's stored settings, "ConverSLC2Solid" included: respelling
// one leaves the saved value behind and the default comes back.
constexpr std::array<const char *, 10> BooleanKeys = {
    "MainWindowMaximized",   "RibbonMinimized",      "ObjectColorRandom",       "ShowSquaresEnable",
    "ShowWelcomePageRepair", "ShowWelcomePagePrint", "KeepInchImportingObject", "ConvertOverSmall",
    "ConvertOverBig",        "ConverSLC2Solid"};
constexpr std::array<const char *, 12> PathKeys = {
    "CurrentMachine", "DefaultMachine", "MachinesLibrary", "Machines",      "PRV",          "ExportSlice",
    "ImportedObject", "OpenedProject",  "RecentObjects",   "RecentProjects", "SavedObjects", "Materials"};
// Only a stem: the colour is kept as three values, ObjectColorRed, ObjectColorGreen and
// ObjectColorBlue.
constexpr std::array<const char *, 1> ColorKeys = {"ObjectColor"};
constexpr std::array<const char *, 23> DialogKeys = {
    "PosMainWindow",        "PosTranslate",   "PosRotate",       "PosRescale",    "PosDuplicate",
    "PosMirror",            "PosArrange",     "PosHollow",       "PosMeasure",    "PosCut",
    "PosCreateHoles",       "PosTriangleReduction", "PosMerge",  "PosSliceView",  "PosSliceExport",
    "PosShell",             "PosStitch",      "PosCustomRepair", "PosWizardRepair", "PosImportFromProject",
    "PosSelectMachine",     "PosPreferences", "PosRemoveSharp"};
// In the same order as the parameters of setNotePreferences, which pairs the two by position.
constexpr std::array<const char *, 6> NoteKeys = {"FontStyle",   "FontColor",   "BackgroundColor",
                                                  "ArrowColor",  "BorderColor", "NoteType"};

constexpr double DefaultFontSize = 11.0;
constexpr int DefaultColorComponent = 175;

// The suffix ends up in the group's file name, so changing one starts an empty group and leaves
// the old values unread.
const char *groupSuffix(SettingsGroup group)
{
    switch (group) {
    case SettingsGroup::General: return "General";
    case SettingsGroup::Booleans: return "Booleans";
    case SettingsGroup::Paths: return "Paths";
    case SettingsGroup::Colors: return "Colors";
    case SettingsGroup::DialogsPosition: return "Dialogs Position";
    case SettingsGroup::NotePreferences: return "NotePreferenceInfor";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "General";
}

// A slash, not a backslash, between the program and the group: the group becomes a file
// in the program's folder rather than a name with a backslash in it.
std::unique_ptr<QSettings> openGroup(SettingsGroup group)
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(OrganisationName),
                                       QStringLiteral("%1/%2").arg(QLatin1String(ApplicationName),
                                                                    QLatin1String(groupSuffix(group))));
}

// Returns an empty string for an index outside the table; the callers treat that as "no such
// setting".
template <std::size_t N>
QString keyAt(const std::array<const char *, N> &table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return QString();
    return QString::fromLatin1(table[static_cast<std::size_t>(index)]);
}

QVariant readValue(SettingsGroup group, const QString &key, const QVariant &fallback)
{
    if (key.isEmpty())
        return fallback;
    // The temporary QSettings lives until the end of this statement, long enough for the value to
    // be copied out.
    return openGroup(group)->value(key, fallback);
}

void writeValue(SettingsGroup group, const QString &key, const QVariant &value)
{
    // Destroying the QSettings at the end of the statement writes the change out, so no explicit
    // sync is needed.
    if (!key.isEmpty())
        openGroup(group)->setValue(key, value);
}

// These four paths are derived from the data folder. setSettingsPath still stores a text for them,
// but getSettingsPath does not read it.
bool isFixedFolder(int pathIndex)
{
    return pathIndex == PathKey::MachinesLibrary || pathIndex == PathKey::Machines || pathIndex == PathKey::PRV
        || pathIndex == PathKey::Materials;
}

QString fixedFolder(const QString &key)
{
    // Gives <data folder>/<organisation>/<application>/<key>, with the key, such as Machines, as
    // the last folder. Asking for the path also requests the folder's creation, so this getter has
    // a side effect on disk.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = QStringLiteral("%1/%2/%3/%4")
                               .arg(dataFolder, QLatin1String(OrganisationName), QLatin1String(ApplicationName), key);
    Platform::makePrivateFolder(folder);
    return folder;
}

int colorComponent(const QSettings &colors, const QString &key)
{
    // Read as a double so that fractions and out-of-range numbers can be brought into range: 300
    // gives 255, -5 gives 0 and 12.7 gives 12. A missing value gives 175, but text that is no
    // number gives 0.
    const double value = colors.value(key, DefaultColorComponent).toDouble();
    // NaN has to be caught first: std::clamp would pass it through, and converting it to int is
    // undefined.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, 0.0, 255.0));
}

QVector<QRect> screenAreasPrimaryFirst()
{
    QVector<QRect> areas;
    // Screens exist only under a GUI application. With a plain QCoreApplication, or none yet, the
    // list stays empty and the dialog position is worked out without screens.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens()) {
        // The primary screen is already at the front, where chooseDialogPosition expects it; this
        // keeps it from appearing twice.
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

} // namespace

QString settingsGroupFileName(SettingsGroup group)
{
    return openGroup(group)->fileName();
}

QPoint getDialogPosition(int index, const QRect &frame)
{
    std::optional<QPoint> stored;
    const QVariant value = readValue(SettingsGroup::DialogsPosition, keyAt(DialogKeys, index), QVariant());
    // Only a real QPoint counts. A missing value or one of another type leaves stored empty,
    // whereas toPoint() alone would turn it into (0, 0), a corner that could pass as a valid
    // position.
    if (value.userType() == QMetaType::QPoint)
        stored = value.toPoint();
    return chooseDialogPosition(screenAreasPrimaryFirst(), frame, stored);
}

void setDialogPosition(int index, const QPoint &position)
{
    writeValue(SettingsGroup::DialogsPosition, keyAt(DialogKeys, index), position);
}

QString getSettingsPath(int index)
{
    const QString key = keyAt(PathKeys, index);
    // Tested before the store is consulted, so a value saved for one of these paths has no effect
    // here.
    if (isFixedFolder(index))
        return fixedFolder(key);
    return readValue(SettingsGroup::Paths, key, QString()).toString();
}

void setSettingsPath(int index, const QString &text)
{
    writeValue(SettingsGroup::Paths, keyAt(PathKeys, index), text);
}

void getSettingsPathList(int index, QStringList &list)
{
    // Replaces what the caller's list held; a missing key or an index outside the table leaves it
    // empty.
    list = readValue(SettingsGroup::Paths, keyAt(PathKeys, index), QStringList()).toStringList();
}

void setSettingsPathList(int index, const QStringList &list)
{
    writeValue(SettingsGroup::Paths, keyAt(PathKeys, index), list);
}

QColor getObjectColor(int index)
{
    const QString stem = keyAt(ColorKeys, index);
    // An unknown index gives the same grey, 175 in each component, as a known colour that was
    // never saved.
    if (stem.isEmpty())
        return QColor(DefaultColorComponent, DefaultColorComponent, DefaultColorComponent);
    // One object serves all three reads, instead of opening the group once per component.
    const std::unique_ptr<QSettings> colors = openGroup(SettingsGroup::Colors);
    return QColor(colorComponent(*colors, stem + QLatin1String("Red")),
                  colorComponent(*colors, stem + QLatin1String("Green")),
                  colorComponent(*colors, stem + QLatin1String("Blue")), 255);
}

void setObjectColor(int index, const QColor &color)
{
    const QString stem = keyAt(ColorKeys, index);
    if (stem.isEmpty())
        return;
    const std::unique_ptr<QSettings> colors = openGroup(SettingsGroup::Colors);
    // The alpha is not stored; getObjectColor always returns an opaque colour.
    colors->setValue(stem + QLatin1String("Red"), color.red());
    colors->setValue(stem + QLatin1String("Green"), color.green());
    colors->setValue(stem + QLatin1String("Blue"), color.blue());
}

bool getSettingsFlag(int index, bool defaultValue)
{
    // For these two flags the caller's default is overridden, so they read as false until one is
    // stored.
    if (index == BooleanKey::RibbonMinimized || index == BooleanKey::ObjectColorRandom)
        defaultValue = false;
    return readValue(SettingsGroup::Booleans, keyAt(BooleanKeys, index), defaultValue).toBool();
}

void setSettingsFlag(int index, bool value)
{
    writeValue(SettingsGroup::Booleans, keyAt(BooleanKeys, index), value);
}

double getSettingsNumber(int index, double defaultValue)
{
    return readValue(SettingsGroup::General, keyAt(GeneralKeys, index), defaultValue).toDouble();
}

void setSettingsNumber(int index, double value)
{
    writeValue(SettingsGroup::General, keyAt(GeneralKeys, index), value);
}

QSize getSettingsSize(int index)
{
    // A size never stored comes back as the invalid QSize(), which callers can tell apart with
    // isValid().
    return readValue(SettingsGroup::General, keyAt(GeneralKeys, index), QSize()).toSize();
}

void setSettingsSize(int index, const QSize &size)
{
    writeValue(SettingsGroup::General, keyAt(GeneralKeys, index), size);
}

QString getLanguage()
{
    return readValue(SettingsGroup::General, keyAt(GeneralKeys, GeneralKey::Language), QLatin1String(DefaultLanguage))
        .toString();
}

void setLanguage(const QString &language)
{
    writeValue(SettingsGroup::General, keyAt(GeneralKeys, GeneralKey::Language), language);
}

double getFontSize()
{
    return getSettingsNumber(GeneralKey::FontSize, DefaultFontSize);
}

double readOverSmallConversion()
{
    return getSettingsNumber(GeneralKey::OverSmallConversion, DefaultOverSmallConversion);
}

double readOverBigConversion()
{
    return getSettingsNumber(GeneralKey::OverBigConversion, DefaultOverBigConversion);
}

void writeOverSmallConversion(double value)
{
    setSettingsNumber(GeneralKey::OverSmallConversion, value);
}

void writeOverBigConversion(double value)
{
    setSettingsNumber(GeneralKey::OverBigConversion, value);
}

bool readConvertOverSmall()
{
    return getSettingsFlag(BooleanKey::ConvertOverSmall, false);
}

bool readConvertOverBig()
{
    return getSettingsFlag(BooleanKey::ConvertOverBig, false);
}

bool readConvertSlcToSolid()
{
    return getSettingsFlag(BooleanKey::ConvertSlcToSolid, false);
}

void writeConvertOverSmall(bool value)
{
    setSettingsFlag(BooleanKey::ConvertOverSmall, value);
}

void writeConvertOverBig(bool value)
{
    setSettingsFlag(BooleanKey::ConvertOverBig, value);
}

void writeConvertSlcToSolid(bool value)
{
    setSettingsFlag(BooleanKey::ConvertSlcToSolid, value);
}

void writeKeepInchImportingObject(bool value)
{
    setSettingsFlag(BooleanKey::KeepInchImportingObject, value);
}

void setNotePreferences(const QString &fontStyle, const QString &fontColor, const QString &backgroundColor,
                        const QString &arrowColor, const QString &borderColor, const QString &noteType)
{
    // Pointers avoid copying the texts; they stay valid because the arguments outlive this call.
    // The loop below runs over NoteKeys, so this array needs an entry for each key there, in the
    // same order.
    const std::array<const QString *, 6> texts = {&fontStyle,  &fontColor,   &backgroundColor,
                                                  &arrowColor, &borderColor, &noteType};
    const std::unique_ptr<QSettings> notes = openGroup(SettingsGroup::NotePreferences);
    for (std::size_t i = 0; i < NoteKeys.size(); ++i)
        notes->setValue(QLatin1String(NoteKeys[i]), *texts[i]);
}

bool getNotePreferences(QStringList &texts)
{
    texts.clear();
    const std::unique_ptr<QSettings> notes = openGroup(SettingsGroup::NotePreferences);
    // Appends a text for each key even when nothing is stored, so the list has six entries in
    // NoteKeys order whatever the result.
    for (const char *key : NoteKeys)
        texts.append(notes->value(QLatin1String(key), QString()).toString());
    // True only when all six texts are filled; a single missing or empty one gives false, though
    // the others are still in the list.
    return std::none_of(texts.begin(), texts.end(), [](const QString &text) { return text.isEmpty(); });
}
