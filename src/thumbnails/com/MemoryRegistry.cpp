/*
 * Holds the keys in one flat map from lower-cased full path to key, so the tree exists only in the
 * path text and lookups ignore case. Calls that take a root and a subkey join them in fullPath,
 * while restoreKey and restoreValue take whole paths through keyOfFullPath. Both ways of writing
 * create keys through createKeys, which adds the parents. setValue and deleteTree finish their
 * checks, m_failingKeys included, before they change the map; restoring does not consult
 * m_failingKeys.
 */
#include "MemoryRegistry.h"

namespace {

QString registryText(const WCHAR *text)
{
    // A null value name becomes an empty text, the name under which a key's default value is
    // stored.
    return text ? QString::fromUtf16(text) : QString();
}

// A path without backslashes at its ends.
QString trimmedKeyPath(QString path)
{
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

bool isSameOrBelow(const QString &lowerPath, const QString &lowerKey)
{
    // Both paths must already be lower-cased. The added backslash keeps siblings apart: clsidx
    // starts with clsid but is not below it.
    return lowerPath == lowerKey || lowerPath.startsWith(lowerKey + QLatin1Char('\\'));
}

} // namespace

QString MemoryRegistry::rootName(HKEY root)
{
    switch (root) {
    case HKEY::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return QString();
}

QString MemoryRegistry::fullPath(HKEY root, const QString &subkey)
{
    const QString key = trimmedKeyPath(subkey);
    // An empty subkey, or one of backslashes only, stands for the root itself.
    return key.isEmpty() ? rootName(root) : rootName(root) + QLatin1Char('\\') + key;
}

void MemoryRegistry::createKeys(const QString &path)
{
    // Every key above the path as well, as the registry has no key without its parents.
    int end = path.indexOf(QLatin1Char('\\'));
    while (true) {
        // For HKEY_CLASSES_ROOT\CLSID\X the passes make HKEY_CLASSES_ROOT, then
        // HKEY_CLASSES_ROOT\CLSID, and last, with end at -1, the whole path.
        const QString key = end < 0 ? path : path.left(end);
        Key &entry = m_keys[key.toLower()];
        // Only an entry just made by the lookup has an empty path, so an existing key keeps its
        // first spelling.
        if (entry.path.isEmpty())
            entry.path = key;
        if (end < 0)
            return;
        end = path.indexOf(QLatin1Char('\\'), end + 1);
    }
}

LONG MemoryRegistry::setValue(HKEY root, const WCHAR *subkey, const WCHAR *valueName, DWORD type, const void *data,
                              DWORD byteCount)
{
    if (!subkey || (byteCount > 0 && !data))
        return ERROR_INVALID_PARAMETER;
    const QString path = fullPath(root, registryText(subkey));
    const QString lowerPath = path.toLower();
    // Tested before createKeys, so that a refused write leaves no new keys behind.
    for (const auto &[failing, error] : m_failingKeys)
        if (isSameOrBelow(lowerPath, failing))
            return error;
    createKeys(path);
    const QString name = registryText(valueName);
    // A value of the same name in any case is replaced whole, its spelling included. The bytes are
    // copied, so the caller's buffer need not outlive the call.
    m_keys[lowerPath].values[name.toLower()] = {name, {type, QByteArray(static_cast<const char *>(data), int(byteCount))}};
    return ERROR_SUCCESS;
}

LONG MemoryRegistry::deleteTree(HKEY root, const WCHAR *subkey)
{
    if (!subkey)
        return ERROR_INVALID_PARAMETER;
    const QString lowerKey = fullPath(root, registryText(subkey)).toLower();
    if (!m_keys.count(lowerKey))
        return ERROR_FILE_NOT_FOUND;
    // Refused when the key lies under a failing key and also when a failing key lies inside the
    // tree. Testing before the first erase keeps a refused tree whole.
    for (const auto &[failing, error] : m_failingKeys)
        if (isSameOrBelow(lowerKey, failing) || isSameOrBelow(failing, lowerKey))
            return error;
    // The whole map is scanned because a tree need not be contiguous in it: clsid-x sorts between
    // clsid and clsid\x.
    for (auto it = m_keys.begin(); it != m_keys.end();)
        it = isSameOrBelow(it->first, lowerKey) ? m_keys.erase(it) : std::next(it);
    return ERROR_SUCCESS;
}

bool MemoryRegistry::hasKey(HKEY root, const QString &subkey) const
{
    return m_keys.count(fullPath(root, subkey).toLower()) > 0;
}

std::optional<MemoryRegistry::Value> MemoryRegistry::value(HKEY root, const QString &subkey,
                                                           const QString &valueName) const
{
    const auto key = m_keys.find(fullPath(root, subkey).toLower());
    if (key == m_keys.end())
        return std::nullopt;
    const auto found = key->second.values.find(valueName.toLower());
    if (found == key->second.values.end())
        return std::nullopt;
    return found->second.second;
}

QString MemoryRegistry::text(HKEY root, const QString &subkey, const QString &valueName) const
{
    const std::optional<Value> stored = value(root, subkey, valueName);
    if (!stored || (stored->type != REG_SZ && stored->type != REG_EXPAND_SZ))
        return QString();
    QString result = QString::fromUtf16(reinterpret_cast<const char16_t *>(stored->data.constData()),
                                        stored->data.size() / 2);
    // At most one null is removed, since the stored bytes may have been set without a terminating
    // one.
    if (result.endsWith(QChar(0)))
        result.chop(1);
    return result;
}

void MemoryRegistry::failWritesUnder(HKEY root, const QString &subkey, LONG error)
{
    m_failingKeys[fullPath(root, subkey).toLower()] = error;
}

bool MemoryRegistry::restoreKey(const QString &path)
{
    const std::optional<QString> key = keyOfFullPath(path);
    if (key)
        createKeys(*key);
    return key.has_value();
}

bool MemoryRegistry::restoreValue(const QString &path, const QString &valueName, const Value &stored)
{
    if (!restoreKey(path))
        return false;
    // restoreKey has succeeded, so keyOfFullPath gives a path here and the key is in the map.
    m_keys[keyOfFullPath(path)->toLower()].values[valueName.toLower()] = {valueName, stored};
    return true;
}

std::optional<QString> MemoryRegistry::keyOfFullPath(const QString &path)
{
    const QString key = trimmedKeyPath(path);
    const QString rootPart = key.section(QLatin1Char('\\'), 0, 0);
    // hkey_classes_root\CLSID matches the first root and comes back as HKEY_CLASSES_ROOT\CLSID. A
    // path that is only a root leaves an empty subkey and gives the root's name.
    for (HKEY root : {HKEY::ClassesRoot, HKEY::CurrentUser, HKEY::LocalMachine})
        if (rootName(root).compare(rootPart, Qt::CaseInsensitive) == 0)
            return fullPath(root, key.section(QLatin1Char('\\'), 1));
    return std::nullopt;
}
