#pragma once

#include "Registry.h"

#include <QString>

// The registry kept in an INI file, one section a key and one line a value:
//   [HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32]
//   @=sz:/usr/lib/velmora/libslicepeek.so
//   ThreadingModel=sz:Apartment
// (@ the default value; sz: a string, dword: a number in hex, hex(type): other bytes; names
// and texts percent-encoded where they hold '%', '=', '[' or a line end). Each change reads
// the file, applies itself and replaces the file whole, under a lock file beside it, so
// that two servers registering at once both keep their keys.
class IniRegistry : public Registry
{
public:
    explicit IniRegistry(QString path);

    LONG setValue(HKEY root, const WCHAR *subkey, const WCHAR *valueName, DWORD type, const void *data,
                  DWORD byteCount) override;
    LONG deleteTree(HKEY root, const WCHAR *subkey) override;

    const QString &path() const { return m_path; }
    // The file the libraries register in: "velmora/registry.ini" in the user's
    // configuration folder.
    static QString defaultPath();

private:
    template <typename Change>
    LONG change(Change &&apply);

    QString m_path;
};
