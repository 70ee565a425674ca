/*
 * Fills a fixed table of system properties, one provider query per entry, and keeps each answer as
 * one joined text. The public query functions end in runQueries, which opens a session, walks the
 * table in key order and passes each entry to queryEntry. The first failure stops the walk.
 * Messages and answers gather in one stream during the run, and the caller sees that text only
 * when the run fails.
 */
#include "SystemInfo.h"

#include "LinuxSystemInfoProvider.h"
#include "SystemInfoProvider.h"

#include <QDebug>
#include <QTextStream>

#include <optional>

namespace {

const int objectTimeoutMilliseconds = 5000;

// Failure codes print as their 32-bit pattern in lower-case hexadecimal, without leading zeros.
QString hexCode(std::int32_t code)
{
    // The cast comes first because a negative code would otherwise print with a minus sign:
    // -2147217407 prints as 80041001.
    return QString::number(static_cast<std::uint32_t>(code), 16);
}

// Drops the "|" that follows the last answer, then one trailing space of that answer.
void trimJoinedValue(std::wstring &value)
{
    // Two answers "A" and "B" arrive as "A|B|" and leave as "A|B". The space test must come
    // second, since the separator hides the space until it is gone. Spaces before inner separators
    // stay.
    if (!value.empty() && value.back() == L'|')
        value.pop_back();
    if (!value.empty() && value.back() == L' ')
        value.pop_back();
}

// Closes the provider's session on every way out of a run once it has been opened.
class SessionCloser
{
public:
    // Keeps only a reference, so the provider must outlive this object.
    explicit SessionCloser(Platform::SystemInfoProvider &provider) : provider(provider) {}
    ~SessionCloser() { provider.close(); }
    // A copy would close the same session a second time.
    SessionCloser(const SessionCloser &) = delete;
    SessionCloser &operator=(const SessionCloser &) = delete;

private:
    Platform::SystemInfoProvider &provider;
};

} // namespace

SystemInfo::SystemInfo()
{
    const std::wstring processor = L"SELECT * FROM Win32_Processor";
    const std::wstring operatingSystem = L"SELECT * FROM Win32_OperatingSystem";
    const std::wstring computerSystem = L"SELECT * FROM Win32_ComputerSystem";
    const std::wstring videoController = L"SELECT * FROM Win32_VideoController";
    // The braces follow Entry's member order: value, query, property. Entries that share a class
    // still run its query once each, because queryEntry reads a single property per run.
    entries[ProcessorName] = {std::wstring(), processor, L"Name"};
    entries[ProcessorAddressWidth] = {std::wstring(), processor, L"AddressWidth"};
    entries[ProcessorCores] = {std::wstring(), processor, L"NumberOfCores"};
    entries[FreePhysicalMemory] = {std::wstring(), operatingSystem, L"FreePhysicalMemory"};
    entries[TotalPhysicalMemory] = {std::wstring(), computerSystem, L"TotalPhysicalMemory"};
    entries[GraphicsAdapterName] = {std::wstring(), videoController, L"Name"};
    entries[GraphicsDriverVersion] = {std::wstring(), videoController, L"DriverVersion"};
    entries[OperatingSystemCaption] = {std::wstring(), operatingSystem, L"Caption"};
    entries[OperatingSystemVersion] = {std::wstring(), operatingSystem, L"Version"};
}

SystemInfo &SystemInfo::instance()
{
    // Built on the first call; the language guarantees that threads arriving together get one
    // fully built table.
    static SystemInfo table;
    return table;
}

bool SystemInfo::query(QString &errorText)
{
    Platform::LinuxSystemInfoProvider provider;
    return query(provider, errorText);
}

bool SystemInfo::query(Platform::SystemInfoProvider &provider, QString &errorText)
{
    QString messages;
    QTextStream stream(&messages);
    const Outcome outcome = runQueries(provider, stream);
    // Success leaves errorText alone and drops the gathered answer lines.
    if (outcome == Outcome::Succeeded)
        return true;
    stream.flush();
    // queryEntry adds no message for an unreadable property, so a fixed text replaces whatever was
    // collected.
    errorText = outcome == Outcome::PropertyUnreadable ? QStringLiteral("Cannot get property.") : messages;
    qDebug().noquote() << errorText;
    return false;
}

std::wstring SystemInfo::value(int key)
{
    return entries[key].value;
}

SystemInfo::Outcome SystemInfo::fail(QTextStream &messages, const char *message, std::int32_t code)
{
    // The messages already end in "0x", so only the digits are added. Returning the outcome lets a
    // caller report and leave in one statement.
    messages << message << hexCode(code) << '\n';
    return Outcome::Failed;
}

SystemInfo::Outcome SystemInfo::runQueries(Platform::SystemInfoProvider &provider, QTextStream &messages)
{
    // In each of these steps zero means success. A failure here returns before the closer exists,
    // so close is not called for a library that did not start.
    if (const std::int32_t code = provider.initializeLibrary())
        return fail(messages, "Failed to initialize COM library. Error code = 0x", code);
    // From here on, each return closes the session, failures included.
    const SessionCloser closer(provider);
    if (const std::int32_t code = provider.initializeSecurity())
        return fail(messages, "Failed to initialize security. Error code = 0x", code);
    if (const std::int32_t code = provider.createLocator())
        return fail(messages, "Failed to create IWbemLocator object. Err code = 0x", code);
    if (const std::int32_t code = provider.connectNamespace(L"ROOT\\CIMV2"))
        return fail(messages, "Could not connect. Error code = 0x", code);
    if (const std::int32_t code = provider.setProxyBlanket())
        return fail(messages, "Could not set proxy blanket. Error code = 0x", code);
    for (auto &keyAndEntry : entries) {
        // Stops at the first entry that fails; entries with higher keys are not queried in this
        // run.
        const Outcome outcome = queryEntry(provider, keyAndEntry.second, messages);
        if (outcome != Outcome::Succeeded)
            return outcome;
    }
    return Outcome::Succeeded;
}

SystemInfo::Outcome SystemInfo::queryEntry(Platform::SystemInfoProvider &provider, Entry &entry,
                                           QTextStream &messages)
{
    if (const std::int32_t code = provider.executeQuery(entry.query))
        return fail(messages, "Query for operating system name failed. Error code = 0x", code);
    while (provider.nextObject(objectTimeoutMilliseconds)) {
        std::optional<std::wstring> text;
        if (provider.readProperty(entry.property, text) != 0) {
            // The query is ended on this early way out too, before the session closes.
            provider.endQuery();
            return Outcome::PropertyUnreadable;
        }
        if (text) {
            // One label for every property.
            messages << " OS Name : " << QString::fromStdWString(*text) << '\n';
            entry.value += *text;
        }
        // Added even for a null property, so that positions still match the objects: a null
        // followed by "B" gives "|B". A lone null ends up as an empty text.
        entry.value += L'|';
    }
    trimJoinedValue(entry.value);
    provider.endQuery();
    return Outcome::Succeeded;
}
