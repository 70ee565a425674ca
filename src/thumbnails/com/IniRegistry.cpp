/*
 * Changes a registry kept as text by loading it whole into a MemoryRegistry, applying one
 * operation there and writing everything back. setValue and deleteTree differ only in the
 * operation they pass to change, which locks, reads, applies and commits in that order. iniText
 * and readIniRegistry are the two directions of the format, so a new value form needs both
 * iniValue and parseIniValue. A failure at any step returns before the commit and leaves the
 * stored text as it was.
 */
#include "IniRegistry.h"

#include "MemoryRegistry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Left bare, these would be taken for syntax: an escape, the end of a name, a section's brackets
// or the end of a line.
const QByteArray IniEscaped = "%=[]\r\n";

QByteArray iniEncoded(const QString &text)
{
    QByteArray out;
    for (char c : text.toUtf8()) {
        // '=' becomes %3D and a line feed %0A; the padding keeps the two digits that decoding
        // expects.
        if (IniEscaped.contains(c))
            out += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

QString iniDecoded(const QByteArray &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// The text of a well-formed string value: UTF-16 with one terminating null and no other.
bool stringValueText(const MemoryRegistry::Value &value, QString &text)
{
    const QByteArray &data = value.data;
    if ((value.type != REG_SZ && value.type != REG_EXPAND_SZ) || data.size() < 2 || data.size() % 2 != 0)
        return false;
    // The length leaves out the final null: the 6 bytes of "AB" give 6 / 2 - 1 = 2 units, and a
    // lone null gives an empty text.
    text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData()), data.size() / 2 - 1);
    return data.endsWith(QByteArray(2, '\0')) && !text.contains(QChar(0));
}

QByteArray iniValue(const MemoryRegistry::Value &value)
{
    QString text;
    // A string type whose bytes are not a well-formed string falls through to the hex form, which
    // keeps them byte for byte; so does a REG_DWORD that is not 4 bytes long.
    if (stringValueText(value, text))
        return (value.type == REG_SZ ? "sz:" : "expand_sz:") + iniEncoded(text);
    if (value.type == REG_DWORD && value.data.size() == 4) {
        std::uint32_t number = 0;
        std::memcpy(&number, value.data.constData(), 4);
        // The number 10 is written as dword:0000000a.
        return "dword:" + QByteArray::number(number, 16).rightJustified(8, '0');
    }
    return "hex(" + QByteArray::number(value.type) + "):" + value.data.toHex();
}

bool parseIniValue(const QByteArray &text, MemoryRegistry::Value &value)
{
    const auto stringValue = [&value](DWORD type, const QByteArray &encoded) {
        const QString decoded = iniDecoded(encoded);
        // utf16() is null-terminated, so taking size + 1 units puts back the null that iniValue
        // left out: "AB" is stored as 6 bytes.
        value = {type, QByteArray(reinterpret_cast<const char *>(decoded.utf16()), (decoded.size() + 1) * 2)};
        return true;
    };
    if (text.startsWith("sz:"))
        return stringValue(REG_SZ, text.mid(3));
    if (text.startsWith("expand_sz:"))
        return stringValue(REG_EXPAND_SZ, text.mid(10));
    bool ok = false;
    if (text.startsWith("dword:")) {
        const std::uint32_t number = text.mid(6).toUInt(&ok, 16);
        value = {REG_DWORD, QByteArray(reinterpret_cast<const char *>(&number), 4)};
        return ok;
    }
    const int close = text.indexOf("):");
    if (!text.startsWith("hex(") || close < 0)
        return false;
    // The type is read as decimal and the bytes as hex: hex(3):0aff gives type 3 with the bytes 0A
    // FF.
    value = {DWORD(text.mid(4, close - 4).toUInt(&ok)), QByteArray::fromHex(text.mid(close + 2))};
    return ok;
}

// The file's keys and values; a missing file is an empty registry. False when a line is
// not understood: the file is then left as it is.
bool readIniRegistry(const QString &path, MemoryRegistry &registry)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString section;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = iniDecoded(line.mid(1, line.size() - 2));
            if (!registry.restoreKey(section))
                return false;
            continue;
        }
        // The first '=' ends the name, because iniEncoded writes one inside a name as %3D.
        const int equals = line.indexOf('=');
        MemoryRegistry::Value value;
        // A value line before the first section has no key to belong to and fails the whole read.
        if (section.isEmpty() || equals < 0 || !parseIniValue(line.mid(equals + 1), value))
            return false;
        const QByteArray name = line.left(equals);
        registry.restoreValue(section, name == "@" ? QString() : iniDecoded(name), value);
    }
    return true;
}

QByteArray iniText(const MemoryRegistry &registry)
{
    QByteArray out;
    for (const auto &[lowerPath, key] : registry.keys()) {
        // The section carries the key's kept spelling, not the lower-cased map key. It is written
        // even for a key without values, so that empty keys survive the next read.
        out += '[' + iniEncoded(key.path) + "]\n";
        for (const auto &[lowerName, named] : key.values)
            out += (named.first.isEmpty() ? QByteArray("@") : iniEncoded(named.first)) + '=' + iniValue(named.second)
                   + '\n';
    }
    return out;
}

} // namespace

IniRegistry::IniRegistry(QString path) : m_path(std::move(path))
{
}

QString IniRegistry::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/velmora/registry.ini");
}

template <typename Change>
LONG IniRegistry::change(Change &&apply)
{
    // The folder must exist before the lock file can be created in it.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return ERROR_ACCESS_DENIED;
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // Waits up to 5 seconds for another writer. The lock is then held until change returns, so it
    // covers the read as well as the commit.
    if (!lock.tryLock(5000))
        return ERROR_ACCESS_DENIED;
    MemoryRegistry registry;
    if (!readIniRegistry(m_path, registry))
        return ERROR_ACCESS_DENIED;
    const LONG result = apply(registry);
    if (result != ERROR_SUCCESS)
        return result;
    // QSaveFile writes to a temporary file and puts it in place at commit; returning without a
    // commit discards it.
    QSaveFile file(m_path);
    const QByteArray text = iniText(registry);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

LONG IniRegistry::setValue(HKEY root, const WCHAR *subkey, const WCHAR *valueName, DWORD type, const void *data,
                           DWORD byteCount)
{
    return change([&](MemoryRegistry &registry) {
        return registry.setValue(root, subkey, valueName, type, data, byteCount);
    });
}

LONG IniRegistry::deleteTree(HKEY root, const WCHAR *subkey)
{
    return change([&](MemoryRegistry &registry) { return registry.deleteTree(root, subkey); });
}
