#pragma once

#include "PrivateHome.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test that starts on a fresh system: the settings files lie in a new folder of their
// own and the per-user data folder in a home of its own, both gone when the test ends.
class FreshSettingsStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(configFolder.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configFolder.path());
    }

    PrivateHome home;
    QTemporaryDir configFolder;
};
