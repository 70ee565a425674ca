#pragma once

#include <QString>

class QWidget;

// The import-conversion preferences and the current language, kept in memory so that the
// import (on a worker thread) and the views read them without opening the store. Guarded by
// one lock: any thread may read and set them.
//
// Before loading: keep inch false, no conversions, thresholds 15 and 40, the language
// "English (default)".

// Refreshes the current language from the store. Given no main widget (as start-up does),
// it also loads the import-conversion preferences, with keep inch always true. It installs
// the scene objects' query of the stored object colour either way.
void loadSettingsCache(QWidget *mainWidget = nullptr);

// Keep inch is always true once set: the setter stores and writes true whatever it is given.
bool isKeepInchImportingObject();
void setKeepInchImportingObject(bool keep);
bool isConvertOverSmall();
void setConvertOverSmall(bool convert);
bool isConvertOverBig();
void setConvertOverBig(bool convert);
double overSmallConversion();
void setOverSmallConversion(double threshold);
double overBigConversion();
void setOverBigConversion(double threshold);
bool isConvertSlcToSolid();
void setConvertSlcToSolid(bool convert);

// Reads the stored language into the cache and returns it.
QString currentLanguage();
// The cached language, without reading the store.
QString cachedLanguage();
