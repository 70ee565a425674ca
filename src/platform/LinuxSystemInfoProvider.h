#pragma once

#include "SystemInfoProvider.h"

#include <QString>

#include <cstddef>
#include <map>
#include <vector>

namespace Platform {

// One result object: its properties by name; an empty optional is a null property.
using SystemObject = std::map<std::wstring, std::optional<std::wstring>>;

// Answers the management-service queries from /proc, /sys and /etc. The session steps always
// succeed; the classes it knows are Win32_Processor (one object per processor package),
// Win32_OperatingSystem, Win32_ComputerSystem and Win32_VideoController (one object per DRM card).
class LinuxSystemInfoProvider : public SystemInfoProvider
{
public:
    // Failure codes, as the management service would give them.
    static const std::int32_t FailedCode;       // a property read without a current object
    static const std::int32_t NotFoundCode;     // a property the class does not have
    static const std::int32_t InvalidClassCode; // a class this provider does not know
    static const std::int32_t InvalidQueryCode; // a query not of the form "SELECT * FROM <class>"

    std::int32_t initializeLibrary() override;
    std::int32_t initializeSecurity() override;
    std::int32_t createLocator() override;
    std::int32_t connectNamespace(const std::wstring &nameSpace) override;
    std::int32_t setProxyBlanket() override;
    std::int32_t executeQuery(const std::wstring &query) override;
    bool nextObject(int timeoutMilliseconds) override;
    std::int32_t readProperty(const std::wstring &name, std::optional<std::wstring> &text) override;
    void endQuery() override;
    void close() override;

private:
    std::vector<SystemObject> results;
    std::size_t nextIndex = 0;
    const SystemObject *current = nullptr;
};

// One processor package of /proc/cpuinfo: the model name of its first logical processor, and its
// core count ("cpu cores", or the number of its logical processors where that is not given).
struct ProcessorPackage
{
    QString name;
    int cores = 0;
};

// The packages of a /proc/cpuinfo text, grouped by "physical id" in order of first appearance.
std::vector<ProcessorPackage> parseCpuInfo(const QString &text);

// PRETTY_NAME of an os-release text, unquoted; "Linux" when it is missing, as os-release defines.
QString parseOsReleaseCaption(const QString &text);

// A graphics card as its DRM device's uevent text describes it.
struct DrmAdapter
{
    QString driver; // DRIVER
    QString pciId;  // PCI_ID, vendor:device in hexadecimal
};

DrmAdapter parseDrmUevent(const QString &text);

// The adapter's name: the driver, followed by the PCI id in parentheses when there is one.
QString drmAdapterName(const DrmAdapter &adapter);

// The number of a DRM card entry ("card0" gives 0); -1 for other entries (connectors, render nodes).
int drmCardNumber(const QString &entryName);

} // namespace Platform
