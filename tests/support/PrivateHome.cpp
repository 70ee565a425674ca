/*
 * Points HOME and Qt's test mode at a temporary folder on construction and puts the saved state
 * back on destruction; an invalid folder skips both halves.
 */
#include "PrivateHome.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

PrivateHome::PrivateHome()
    : m_folder(QDir::tempPath() + QStringLiteral("/velmora-test-home-XXXXXX"))
{
    if (!m_folder.isValid())
        return;
    // qgetenv returns an empty array for an unset HOME and for an empty one, so this flag tells
    // them apart.
    m_hadHome = qEnvironmentVariableIsSet("HOME");
    m_previousHome = qgetenv("HOME");
    m_wasTestMode = QStandardPaths::isTestModeEnabled();
    qputenv("HOME", QFile::encodeName(m_folder.path()));
    QStandardPaths::setTestModeEnabled(true);
}

PrivateHome::~PrivateHome()
{
    if (!m_folder.isValid())
        return;
    if (m_hadHome)
        qputenv("HOME", m_previousHome);
    else
        qunsetenv("HOME");
    QStandardPaths::setTestModeEnabled(m_wasTestMode);
}

bool PrivateHome::isValid() const
{
    return m_folder.isValid();
}

QString PrivateHome::path() const
{
    return m_folder.path();
}
