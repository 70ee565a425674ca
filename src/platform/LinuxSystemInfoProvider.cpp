/*
 * Answers management-service queries from the text files Linux offers under /proc, /sys and in
 * os-release. executeQuery picks a builder by class name and stores all its objects at once;
 * nextObject then steps through them and readProperty looks a name up in the current one. So the
 * order is executeQuery, nextObject, readProperty, and endQuery drops the results. The parsing
 * functions take text rather than paths, which keeps them independent of the machine they run on.
 */
#include "LinuxSystemInfoProvider.h"

#include "MemoryStatus.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <sys/utsname.h>

namespace Platform {

// These values exceed the largest signed 32-bit number, so they are written unsigned and cast to
// keep their bit pattern.
const std::int32_t LinuxSystemInfoProvider::FailedCode = static_cast<std::int32_t>(0x80041001u);
const std::int32_t LinuxSystemInfoProvider::NotFoundCode = static_cast<std::int32_t>(0x80041002u);
const std::int32_t LinuxSystemInfoProvider::InvalidClassCode = static_cast<std::int32_t>(0x80041010u);
const std::int32_t LinuxSystemInfoProvider::InvalidQueryCode = static_cast<std::int32_t>(0x80041017u);

namespace {

const QString drmFolder = QStringLiteral("/sys/class/drm");

QString readTextFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened looks like an empty one to the callers, which mostly turn it
    // into a null property.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // Reads to the end instead of asking for the size, since files under /proc report a size of
    // zero.
    return QString::fromUtf8(file.readAll());
}

// A missing answer is a null property, as the service reports a value it does not know.
std::optional<std::wstring> propertyText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.toStdWString();
}

// The "key: value" pairs of a /proc/cpuinfo text, in order.
std::vector<std::pair<QString, QString>> cpuInfoFields(const QString &text)
{
    std::vector<std::pair<QString, QString>> fields;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Splits at the first colon only, so a value may contain more of them. Lines without a
        // colon, such as the blank ones between processors, are skipped.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            fields.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return fields;
}

// A shell-style os-release value: quotes removed, backslash escapes resolved.
QString unquoteOsReleaseValue(const QString &value)
{
    QString text;
    // Null while outside quotes, otherwise the character that must close them.
    QChar quote;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // The other kind of quote is plain text inside a quoted part, and a backslash is plain
        // text inside single quotes. Thus "A \"B\"" in double quotes becomes A "B".
        if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\'')))
            quote = c;
        else if (c == quote)
            quote = QChar();
        else if (c == QLatin1Char('\\') && quote != QLatin1Char('\'') && i + 1 < value.size())
            text += value.at(++i);
        else
            text += c;
    }
    return text;
}

// Driver names become part of a /sys/module path: accept plain module names only.
bool isModuleName(const QString &name)
{
    // Neither a slash nor a dot matches, so the name cannot lead out of /sys/module. An empty name
    // fails as well, because one character is required.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(name).hasMatch();
}

QString driverVersion(const QString &driver)
{
    if (!isModuleName(driver))
        return QString();
    // A module without a version file gives an empty text here, which ends up as a null property.
    return readTextFile(QStringLiteral("/sys/module/%1/version").arg(driver)).trimmed();
}

QString kernelRelease()
{
    struct utsname names;
    if (uname(&names) != 0)
        return QString();
    return QString::fromUtf8(names.release);
}

QString osReleaseText()
{
    QFile etc(QStringLiteral("/etc/os-release"));
    // The file in /etc takes precedence. Only its existence is tested: if it exists but cannot be
    // read, the text is empty and the caption becomes "Linux".
    return readTextFile(etc.exists() ? etc.fileName() : QStringLiteral("/usr/lib/os-release"));
}

bool readMeminfo(std::uint64_t &availableBytes, std::uint64_t &totalBytes)
{
    // The byte array has to stay alive while parseMeminfo reads through its pointer.
    const QByteArray text = readTextFile(QStringLiteral("/proc/meminfo")).toUtf8();
    return parseMeminfo(text.constData(), availableBytes, totalBytes);
}

std::vector<SystemObject> processorObjects()
{
    // The pointer size of this process in bits: 8 bytes give "64".
    const std::wstring addressWidth = std::to_wstring(sizeof(void *) * 8);
    std::vector<SystemObject> objects;
    for (const ProcessorPackage &package : parseCpuInfo(readTextFile(QStringLiteral("/proc/cpuinfo")))) {
        objects.push_back({{L"Name", propertyText(package.name)},
                           {L"AddressWidth", addressWidth},
                           {L"NumberOfCores", std::to_wstring(package.cores)}});
    }
    return objects;
}

std::vector<SystemObject> operatingSystemObjects()
{
    std::uint64_t availableBytes = 0, totalBytes = 0;
    std::optional<std::wstring> freeKilobytes;
    // If the memory figures cannot be read, only this property is null; the object still carries
    // the caption and version. The division drops a partial kilobyte.
    if (readMeminfo(availableBytes, totalBytes))
        freeKilobytes = std::to_wstring(availableBytes / 1024);
    return {{{L"FreePhysicalMemory", freeKilobytes},
             {L"Caption", propertyText(parseOsReleaseCaption(osReleaseText()))},
             {L"Version", propertyText(kernelRelease())}}};
}

std::vector<SystemObject> computerSystemObjects()
{
    std::uint64_t availableBytes = 0, totalBytes = 0;
    std::optional<std::wstring> totalText;
    if (readMeminfo(availableBytes, totalBytes))
        totalText = std::to_wstring(totalBytes);
    return {{{L"TotalPhysicalMemory", totalText}}};
}

std::vector<SystemObject> videoControllerObjects()
{
    QStringList cards;
    for (const QString &entry : QDir(drmFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        // The folder also holds connectors such as card0-HDMI-A-1, for which drmCardNumber returns
        // -1.
        if (drmCardNumber(entry) >= 0)
            cards << entry;
    }
    // Sorting by number puts card2 before card10; sorting by name would not.
    std::sort(cards.begin(), cards.end(),
              [](const QString &a, const QString &b) { return drmCardNumber(a) < drmCardNumber(b); });
    std::vector<SystemObject> objects;
    for (const QString &card : cards) {
        const DrmAdapter adapter =
            parseDrmUevent(readTextFile(QStringLiteral("%1/%2/device/uevent").arg(drmFolder, card)));
        objects.push_back({{L"Name", propertyText(drmAdapterName(adapter))},
                           {L"DriverVersion", propertyText(driverVersion(adapter.driver))}});
    }
    return objects;
}

} // namespace

// Groups logical processors into packages by their physical id, in order of first appearance. The
// three lists run in parallel, one index per package. Eight logical processors with one id and
// "cpu cores" 4 give one package with 4 cores; without the "cpu cores" lines the count falls back
// to 8. Without any ids, all share the empty id and form one package.
std::vector<ProcessorPackage> parseCpuInfo(const QString &text)
{
    std::vector<ProcessorPackage> packages;
    std::vector<QString> packageIds;
    std::vector<int> logicalCounts;
    // Fields of the logical processor being read; a "processor" line starts the next one.
    QString name, packageId;
    int cores = 0;
    bool inProcessor = false;
    const auto finishProcessor = [&] {
        // The first "processor" line has nothing before it to store, and a text without such lines
        // yields no packages.
        if (!inProcessor)
            return;
        // The first logical processor of a package supplies its name and cores; later ones only
        // raise the count.
        const auto known = std::find(packageIds.begin(), packageIds.end(), packageId);
        if (known == packageIds.end()) {
            packageIds.push_back(packageId);
            packages.push_back({name, cores});
            logicalCounts.push_back(1);
        } else {
            ++logicalCounts[static_cast<std::size_t>(known - packageIds.begin())];
        }
    };
    for (const auto &field : cpuInfoFields(text)) {
        if (field.first == QLatin1String("processor")) {
            // Must run before the fields are cleared, as it stores the previous processor from
            // them.
            finishProcessor();
            inProcessor = true;
            name.clear();
            packageId.clear();
            cores = 0;
        } else if (field.first == QLatin1String("model name")) {
            name = field.second;
        } else if (field.first == QLatin1String("physical id")) {
            packageId = field.second;
        } else if (field.first == QLatin1String("cpu cores")) {
            // A text that is not a number converts to 0, and negative numbers are raised to 0;
            // both then count as unknown.
            cores = std::max(0, field.second.toInt());
        }
    }
    // No further "processor" line follows the last one, so it is stored here.
    finishProcessor();
    for (std::size_t i = 0; i < packages.size(); ++i) {
        if (packages[i].cores == 0)
            packages[i].cores = logicalCounts[i];
    }
    return packages;
}

QString parseOsReleaseCaption(const QString &text)
{
    const QString key = QStringLiteral("PRETTY_NAME=");
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The first matching line wins. An empty value is returned as empty, so "Linux" stands in
        // only when the key is absent.
        if (line.startsWith(key))
            return unquoteOsReleaseValue(line.mid(key.size()).trimmed());
    }
    return QStringLiteral("Linux");
}

DrmAdapter parseDrmUevent(const QString &text)
{
    DrmAdapter adapter;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Both keys are 7 characters long, hence mid(7). If a key repeats, the last line counts.
        if (line.startsWith(QLatin1String("DRIVER=")))
            adapter.driver = line.mid(7).trimmed();
        else if (line.startsWith(QLatin1String("PCI_ID=")))
            adapter.pciId = line.mid(7).trimmed();
    }
    return adapter;
}

QString drmAdapterName(const DrmAdapter &adapter)
{
    // With both parts missing the result is empty, which becomes a null property.
    if (adapter.pciId.isEmpty())
        return adapter.driver;
    if (adapter.driver.isEmpty())
        return adapter.pciId;
    // Passing both texts in one arg call keeps a percent sign in the driver text from being taken
    // for a placeholder.
    return QStringLiteral("%1 (%2)").arg(adapter.driver, adapter.pciId);
}

int drmCardNumber(const QString &entryName)
{
    // Nine digits at most, so the number always fits an int.
    static const QRegularExpression pattern(QStringLiteral("^card(\\d{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(entryName);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Local files need no session, so this and the other preparation steps simply report success,
// which lets SystemInfo::runQueries go on to the queries.
std::int32_t LinuxSystemInfoProvider::initializeLibrary()
{
    return 0;
}

std::int32_t LinuxSystemInfoProvider::initializeSecurity()
{
    return 0;
}

std::int32_t LinuxSystemInfoProvider::createLocator()
{
    return 0;
}

std::int32_t LinuxSystemInfoProvider::connectNamespace(const std::wstring &)
{
    return 0;
}

std::int32_t LinuxSystemInfoProvider::setProxyBlanket()
{
    return 0;
}

std::int32_t LinuxSystemInfoProvider::executeQuery(const std::wstring &query)
{
    // Drops the previous answer first, so that after a failing query nextObject finds nothing
    // rather than old objects.
    endQuery();
    const QString prefix = QStringLiteral("SELECT * FROM ");
    const QString text = QString::fromStdWString(query);
    if (!text.startsWith(prefix))
        return InvalidQueryCode;
    // All that follows the prefix counts as the class name, so a query with a WHERE clause ends in
    // InvalidClassCode.
    const QString className = text.mid(prefix.size());
    if (className == QLatin1String("Win32_Processor"))
        results = processorObjects();
    else if (className == QLatin1String("Win32_OperatingSystem"))
        results = operatingSystemObjects();
    else if (className == QLatin1String("Win32_ComputerSystem"))
        results = computerSystemObjects();
    else if (className == QLatin1String("Win32_VideoController"))
        results = videoControllerObjects();
    else
        return InvalidClassCode;
    return 0;
}

bool LinuxSystemInfoProvider::nextObject(int)
{
    // The timeout is ignored because the objects are already in memory. current points into
    // results, so the list must not change during the walk. At the end the index stays put and
    // further calls keep returning false.
    current = nextIndex < results.size() ? &results[nextIndex++] : nullptr;
    return current != nullptr;
}

std::int32_t LinuxSystemInfoProvider::readProperty(const std::wstring &name, std::optional<std::wstring> &text)
{
    // True before the first nextObject, after the last object and after endQuery.
    if (!current)
        return FailedCode;
    const auto property = current->find(name);
    if (property == current->end())
        return NotFoundCode;
    // A property that is known but has no value succeeds with a null text, unlike an unknown name,
    // which is an error.
    text = property->second;
    return 0;
}

void LinuxSystemInfoProvider::endQuery()
{
    results.clear();
    nextIndex = 0;
    // The pointer would otherwise refer to an object just destroyed.
    current = nullptr;
}

void LinuxSystemInfoProvider::close()
{
    endQuery();
}

} // namespace Platform
