#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A home folder of its own while the object lives: a new temporary folder becomes $HOME and
// Qt's standard folders (test mode) lie inside it, so that what the program writes under the
// home, its logs above all, is seen by no other test and no other test process. The home
// before it comes back when it ends; the folder is removed.
class PrivateHome
{
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

    // False when the folder could not be made; $HOME is then left alone.
    bool isValid() const;
    QString path() const;

private:
    QTemporaryDir m_folder;
    QByteArray m_previousHome;
    bool m_hadHome = false;
    bool m_wasTestMode = false;
};
