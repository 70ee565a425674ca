#pragma once

#include "Registry.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

// The registry held in memory: what tests register in, and what the file registry
// (IniRegistry) reads and writes. A write under a key named by failWritesUnder fails with
// the given error, as a key without write access does.
class MemoryRegistry : public Registry
{
public:
    struct Value
    {
        DWORD type = REG_NONE;
        QByteArray data;
    };

    LONG setValue(HKEY root, const WCHAR *subkey, const WCHAR *valueName, DWORD type, const void *data,
                  DWORD byteCount) override;
    LONG deleteTree(HKEY root, const WCHAR *subkey) override;

    bool hasKey(HKEY root, const QString &subkey) const;
    // The value, or nothing when the key or the value is not there.
    std::optional<Value> value(HKEY root, const QString &subkey, const QString &valueName = QString()) const;
    // A string value's text (without its terminating null), or a null string.
    QString text(HKEY root, const QString &subkey, const QString &valueName = QString()) const;
    void failWritesUnder(HKEY root, const QString &subkey, LONG error);

    // Every key as its full path ("HKEY_CLASSES_ROOT\..."), in order, with its values by
    // name (the default value's name empty): for IniRegistry.
    struct Key
    {
        QString path;
        std::map<QString, std::pair<QString, Value>> values; // by lower-cased name
    };
    const std::map<QString, Key> &keys() const { return m_keys; }
    // The key of the full path, or the value under it (made with the key), as IniRegistry
    // reads them back. False when the path names no root.
    bool restoreKey(const QString &fullPath);
    bool restoreValue(const QString &fullPath, const QString &valueName, const Value &value);

    static QString rootName(HKEY root);

private:
    static QString fullPath(HKEY root, const QString &subkey);
    // The full path with its root spelt as rootName gives it, or nothing for an unknown root.
    static std::optional<QString> keyOfFullPath(const QString &fullPath);
    void createKeys(const QString &path);

    std::map<QString, Key> m_keys; // by lower-cased full path
    std::map<QString, LONG> m_failingKeys;
};
