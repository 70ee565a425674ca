#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The user's preferences, one settings file per group (Tessavo/Velmora-Demo/<group>.conf
// under the per-user configuration folder). Every key is named once, in SettingsStore.cpp;
// callers pass the index of a key in its group's table. Each access opens the store afresh,
// so that any thread may read and write; an index outside its table reads the default and
// writes nothing. Missing keys read as their defaults; values of another type convert as
// QVariant converts them (a text that is not a number reads as 0).

constexpr double DefaultOverSmallConversion = 15.0;
constexpr double DefaultOverBigConversion = 40.0;
constexpr char DefaultLanguage[] = "English (default)";

enum class SettingsGroup { General, Booleans, Paths, Colors, DialogsPosition, NotePreferences };

namespace GeneralKey {
enum : int { MainWindowSize, PreferencesSquareWidth, Language, FontSize, OverSmallConversion, OverBigConversion };
}
namespace BooleanKey {
enum : int {
    MainWindowMaximized,
    RibbonMinimized,
    ObjectColorRandom,
    ShowSquaresEnable,
    ShowWelcomePageRepair,
    ShowWelcomePagePrint,
    KeepInchImportingObject,
    ConvertOverSmall,
    ConvertOverBig,
    ConvertSlcToSolid
};
}
namespace PathKey {
enum : int {
    CurrentMachine,
    DefaultMachine,
    MachinesLibrary,
    Machines,
    PRV,
    ExportSlice,
    ImportedObject,
    OpenedProject,
    RecentObjects,
    RecentProjects,
    SavedObjects,
    Materials
};
}
namespace ColorKey {
enum : int { ObjectColor };
}
namespace DialogKey {
enum : int {
    PosMainWindow,
    PosTranslate,
    PosRotate,
    PosRescale,
    PosDuplicate,
    PosMirror,
    PosArrange,
    PosHollow,
    PosMeasure,
    PosCut,
    PosCreateHoles,
    PosTriangleReduction,
    PosMerge,
    PosSliceView,
    PosSliceExport,
    PosShell,
    PosStitch,
    PosCustomRepair,
    PosWizardRepair,
    PosImportFromProject,
    PosSelectMachine,
    PosPreferences,
    PosRemoveSharp
};
}

// The file a group is kept in.
QString settingsGroupFileName(SettingsGroup group);

// Where a dialog opens: the stored top-left corner when it lies on a screen's available
// area, else the frame centred on the primary screen's (see DialogPosition.h).
QPoint getDialogPosition(int index, const QRect &frame);
void setDialogPosition(int index, const QPoint &position);

// For the fixed folders (MachinesLibrary, Machines, PRV, Materials) the folder
// <per-user data folder>/Tessavo/Velmora-Demo/<key>, made private when missing and returned
// even when it cannot be made; the store is not read. Otherwise the stored text.
QString getSettingsPath(int index);
void setSettingsPath(int index, const QString &text);
void getSettingsPathList(int index, QStringList &list);
void setSettingsPathList(int index, const QStringList &list);

// Red, green and blue each read with default 175, truncated and kept within 0..255; alpha 255.
QColor getObjectColor(int index);
void setObjectColor(int index, const QColor &color);

// RibbonMinimized and ObjectColorRandom read false when missing, whatever the default passed.
bool getSettingsFlag(int index, bool defaultValue);
void setSettingsFlag(int index, bool value);

double getSettingsNumber(int index, double defaultValue);
void setSettingsNumber(int index, double value);
// The invalid size (-1 x -1) when missing.
QSize getSettingsSize(int index);
void setSettingsSize(int index, const QSize &size);

// The language code, "English (default)" when none is stored.
QString getLanguage();
void setLanguage(const QString &language);
double getFontSize();

// The stored import-conversion preferences; the settings cache (SettingsCache.h) is what
// the import reads.
double readOverSmallConversion();
double readOverBigConversion();
void writeOverSmallConversion(double value);
void writeOverBigConversion(double value);
bool readConvertOverSmall();
bool readConvertOverBig();
bool readConvertSlcToSolid();
void writeConvertOverSmall(bool value);
void writeConvertOverBig(bool value);
void writeConvertSlcToSolid(bool value);
void writeKeepInchImportingObject(bool value);

// The six texts of a note's style, in the order FontStyle, FontColor, BackgroundColor,
// ArrowColor, BorderColor, NoteType.
void setNotePreferences(const QString &fontStyle, const QString &fontColor, const QString &backgroundColor,
                        const QString &arrowColor, const QString &borderColor, const QString &noteType);
// Fills the six texts (empty when missing); true only when none of them is empty.
bool getNotePreferences(QStringList &texts);
