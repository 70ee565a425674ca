#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <string>

class QTextStream;

namespace Platform {
class SystemInfoProvider;
}

// What the operating system's management service reports about the processor, the memory, the
// operating system and the graphics adapter, kept as texts in the service's own units for the
// life of the process. Several result objects (two processors, two adapters) join with "|".
class SystemInfo
{
public:
    enum Key {
        ProcessorName = 0,
        ProcessorAddressWidth = 1,
        ProcessorCores = 2,
        FreePhysicalMemory = 3,  // kilobytes
        TotalPhysicalMemory = 4, // bytes
        GraphicsAdapterName = 5,
        GraphicsDriverVersion = 6,
        OperatingSystemCaption = 7,
        OperatingSystemVersion = 8,
    };

    SystemInfo();

    // The process-wide table.
    static SystemInfo &instance();

    // Runs every entry's query against this machine's service and appends the answers to the
    // values. On failure sets errorText to the collected messages, writes it to the debug output
    // and returns false; values filled before the failure stay.
    bool query(QString &errorText);
    bool query(Platform::SystemInfoProvider &provider, QString &errorText);

    // The entry's value; a key not in the table gets a new empty entry.
    std::wstring value(int key);

private:
    struct Entry
    {
        std::wstring value;
        std::wstring query;
        std::wstring property;
    };

    enum class Outcome { Succeeded, Failed, PropertyUnreadable };

    static Outcome fail(QTextStream &messages, const char *message, std::int32_t code);
    Outcome runQueries(Platform::SystemInfoProvider &provider, QTextStream &messages);
    static Outcome queryEntry(Platform::SystemInfoProvider &provider, Entry &entry, QTextStream &messages);

    std::map<int, Entry> entries;
};
