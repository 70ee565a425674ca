/*
 * Holds one process-wide copy of the import preferences and the language behind a single mutex.
 * Getters copy a field out under the lock; setters write the store first and then the field, so
 * later reads see the new value without touching the store. Until loadSettingsCache runs without a
 * widget, the preferences read as the defaults of the struct, or as whatever a setter has put
 * there.
 */
#include "SettingsCache.h"

#include "ObjectColorSettings.h"
#include "SettingsStore.h"

#include <mutex>

namespace {

struct CachedSettings
{
    bool keepInch = false;
    bool convertOverSmall = false;
    bool convertOverBig = false;
    double overSmallConversion = DefaultOverSmallConversion;
    double overBigConversion = DefaultOverBigConversion;
    bool convertSlcToSolid = false;
    QString language = QLatin1String(DefaultLanguage);
};

std::mutex &cacheMutex()
{
    // Built on first use, which C++ makes thread-safe, so no initialisation order between source
    // files matters.
    static std::mutex mutex;
    return mutex;
}

// Hands out a bare reference, so callers must hold cacheMutex for as long as they use it.
CachedSettings &cache()
{
    static CachedSettings settings;
    return settings;
}

// Returns a copy made under the lock; a reference would let the caller read the field after the
// lock is released.
template <typename T>
T readCached(T CachedSettings::*field)
{
    const std::lock_guard<std::mutex> lock(cacheMutex());
    return cache().*field;
}

template <typename T>
void writeCached(T CachedSettings::*field, const T &value)
{
    const std::lock_guard<std::mutex> lock(cacheMutex());
    cache().*field = value;
}

// The cache setters write the store, then the cache.
template <typename T>
void storeAndCache(void (*store)(T), T CachedSettings::*field, T value)
{
    // The store is written before the lock is taken, so readers of the cache do not wait for file
    // access.
    store(value);
    writeCached(field, value);
}

// Read on whichever thread makes a scene object; the store may be opened on any thread.
ObjectColorSetting storedObjectColorSetting()
{
    ObjectColorSetting setting;
    setting.random = getSettingsFlag(BooleanKey::ObjectColorRandom, false);
    setting.color = getObjectColor(ColorKey::ObjectColor);
    return setting;
}

} // namespace

void loadSettingsCache(QWidget *mainWidget)
{
    installObjectColorQuery(&storedObjectColorSetting);
    // Called before the lock below because it takes the same mutex, which is not recursive.
    currentLanguage();
    if (mainWidget)
        return;
    // Filled from the store without the lock, then swapped in whole, so no reader sees a
    // half-loaded set.
    CachedSettings loaded;
    loaded.keepInch = true;
    loaded.convertOverSmall = readConvertOverSmall();
    loaded.convertOverBig = readConvertOverBig();
    loaded.overSmallConversion = readOverSmallConversion();
    loaded.overBigConversion = readOverBigConversion();
    loaded.convertSlcToSolid = readConvertSlcToSolid();
    const std::lock_guard<std::mutex> lock(cacheMutex());
    // The assignment below replaces every field; without this line the language just read would
    // fall back to the default.
    loaded.language = cache().language;
    cache() = loaded;
}

bool isKeepInchImportingObject() { return readCached(&CachedSettings::keepInch); }

void setKeepInchImportingObject(bool) { storeAndCache(&writeKeepInchImportingObject, &CachedSettings::keepInch, true); }

bool isConvertOverSmall() { return readCached(&CachedSettings::convertOverSmall); }

void setConvertOverSmall(bool convert) { storeAndCache(&writeConvertOverSmall, &CachedSettings::convertOverSmall, convert); }

bool isConvertOverBig() { return readCached(&CachedSettings::convertOverBig); }

void setConvertOverBig(bool convert) { storeAndCache(&writeConvertOverBig, &CachedSettings::convertOverBig, convert); }

double overSmallConversion() { return readCached(&CachedSettings::overSmallConversion); }

void setOverSmallConversion(double threshold) { storeAndCache(&writeOverSmallConversion, &CachedSettings::overSmallConversion, threshold); }

double overBigConversion() { return readCached(&CachedSettings::overBigConversion); }

void setOverBigConversion(double threshold) { storeAndCache(&writeOverBigConversion, &CachedSettings::overBigConversion, threshold); }

bool isConvertSlcToSolid() { return readCached(&CachedSettings::convertSlcToSolid); }

void setConvertSlcToSolid(bool convert) { storeAndCache(&writeConvertSlcToSolid, &CachedSettings::convertSlcToSolid, convert); }

QString currentLanguage()
{
    const QString language = getLanguage();
    writeCached(&CachedSettings::language, language);
    return language;
}

QString cachedLanguage() { return readCached(&CachedSettings::language); }
