/*
 * Checks that the settings cache and the settings store agree when they should and differ when
 * they should. The tests first write to the store, then call loadSettingsCache(), and then read
 * through the cache's own functions, so a stale or missing copy shows as a wrong value. The
 * fixture adds removal of the object colour query to the fresh store it inherits. The last test
 * drives both layers from eight threads at once.
 */
#include "FreshSettingsStore.h"
#include "ObjectColorSettings.h"
#include "ObjectEx.h"
#include "SettingsCache.h"
#include "SettingsStore.h"

#include <QSettings>
#include <QWidget>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class SettingsCacheTest : public FreshSettingsStore
{
protected:
    // Runs after a failed test too, so that a colour query installed during one test is not left
    // for the next.
    void TearDown() override { installObjectColorQuery(nullptr); }
};

// Opens the Booleans file with a QSettings of its own, past both the cache and the store's
// functions. A missing key reads as false.
bool storedFlag(const char *key)
{
    return QSettings(settingsGroupFileName(SettingsGroup::Booleans), QSettings::IniFormat).value(key).toBool();
}

} // namespace

TEST_F(SettingsCacheTest, LoadingTakesTheStoredPreferences)
{
    writeConvertOverSmall(true);
    writeOverSmallConversion(12.0);
    writeOverBigConversion(80.0);
    writeConvertSlcToSolid(true);
    setLanguage("ja");
    loadSettingsCache();

    // Nothing above wrote this flag or the big conversion flag, so these two expectations show
    // defaults: true and false.
    EXPECT_TRUE(isKeepInchImportingObject());
    EXPECT_TRUE(isConvertOverSmall());
    EXPECT_FALSE(isConvertOverBig());
    EXPECT_EQ(overSmallConversion(), 12.0);
    EXPECT_EQ(overBigConversion(), 80.0);
    EXPECT_TRUE(isConvertSlcToSolid());
    EXPECT_EQ(cachedLanguage(), QString("ja"));

    // The cache is what the import reads: the store changing alone leaves it.
    writeConvertOverSmall(false);
    EXPECT_TRUE(isConvertOverSmall());
    setLanguage("ko");
    // Has to come before the call to currentLanguage(), which reads "ko" from the store and also
    // brings the cache up to date.
    EXPECT_EQ(cachedLanguage(), QString("ja"));
    EXPECT_EQ(currentLanguage(), QString("ko"));
    EXPECT_EQ(cachedLanguage(), QString("ko"));
}

TEST_F(SettingsCacheTest, SettersWriteCacheAndStore)
{
    loadSettingsCache();
    setConvertOverBig(true);
    setOverBigConversion(33.0);
    setKeepInchImportingObject(false);

    EXPECT_TRUE(isConvertOverBig());
    EXPECT_TRUE(readConvertOverBig());
    EXPECT_EQ(overBigConversion(), 33.0);
    EXPECT_EQ(readOverBigConversion(), 33.0);
    EXPECT_TRUE(isKeepInchImportingObject());
    EXPECT_TRUE(storedFlag("KeepInchImportingObject"));
}

TEST_F(SettingsCacheTest, GivenTheMainWidgetOnlyTheLanguageIsRefreshed)
{
    loadSettingsCache();
    writeOverSmallConversion(2.0);
    setLanguage("vi");
    QWidget mainWidget;
    loadSettingsCache(&mainWidget);
    EXPECT_EQ(cachedLanguage(), QString("vi"));
    // 15.0 is the default taken by the first load. The 2.0 written since then lies in the store
    // but is not taken over when a widget is passed.
    EXPECT_EQ(overSmallConversion(), 15.0);
}

TEST_F(SettingsCacheTest, NewSceneObjectTakesTheStoredColour)
{
    setObjectColor(ColorKey::ObjectColor, QColor(30, 140, 200));
    loadSettingsCache();
    EXPECT_EQ(ObjectEx().color(), QColor(30, 140, 200));

    setObjectColor(ColorKey::ObjectColor, QColor(90, 60, 10));
    // There is no reload between this write and the new object, so the colour has to reach new
    // objects directly.
    EXPECT_EQ(ObjectEx().color(), QColor(90, 60, 10));
    setSettingsFlag(BooleanKey::ObjectColorRandom, true);
    EXPECT_TRUE(objectColorSetting().random);
}

// Run under the sanitizers, this shows that the store and the cache may be used from any
// thread: all of them write the same keys, read them back and make scene objects.
TEST_F(SettingsCacheTest, EightThreadsReadAndWriteAtOnce)
{
    loadSettingsCache();
    constexpr int ThreadCount = 8;
    constexpr int Rounds = 6;
    // The workers count mismatches here, and the one expectation on the sum runs after they are
    // joined.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        threads.emplace_back([t, &mismatches] {
            for (int round = 0; round < Rounds; ++round) {
                setSettingsPath(PathKey::ImportedObject, QStringLiteral("/thread/%1/%2").arg(t).arg(round));
                setObjectColor(ColorKey::ObjectColor, QColor(t, round, 7));
                setOverSmallConversion(t + round);
                setConvertOverBig(round % 2 == 0);
                const QColor colour = getObjectColor(ColorKey::ObjectColor);
                // Another thread may write between this thread's set and get, so its own colour
                // cannot be expected back. What the writers share is checked instead: blue is 7
                // and red is a thread number below 8.
                if (colour.blue() != 7 || colour.red() >= ThreadCount)
                    ++mismatches;
                if (ObjectEx().color().blue() != 7)
                    ++mismatches;
                if (!getSettingsPath(PathKey::ImportedObject).startsWith("/thread/"))
                    ++mismatches;
                (void)isConvertOverBig();
                (void)overSmallConversion();
                (void)cachedLanguage();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    const double last = overSmallConversion();
    EXPECT_GE(last, 0.0);
    // Which thread writes last is open, but the largest value written is 7 + 5 = 12, below the
    // bound of 8 + 6 = 14.
    EXPECT_LT(last, ThreadCount + Rounds);
}
