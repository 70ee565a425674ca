#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

// The operating system's management service as the system-information table asks it: a session
// opened step by step, then one query per table entry whose result objects are read one property
// at a time. Every step answers 0 on success or the service's failure code, which the caller
// reports; close() releases whatever the session has opened so far.
class SystemInfoProvider
{
public:
    virtual ~SystemInfoProvider() = default;

    // Opening the session, in this order.
    virtual std::int32_t initializeLibrary() = 0;
    virtual std::int32_t initializeSecurity() = 0;
    virtual std::int32_t createLocator() = 0;
    virtual std::int32_t connectNamespace(const std::wstring &nameSpace) = 0;
    virtual std::int32_t setProxyBlanket() = 0;

    // Starts a forward-only enumeration of the objects a query of the form
    // "SELECT * FROM <class>" selects.
    virtual std::int32_t executeQuery(const std::wstring &query) = 0;
    // Moves to the next result object, waiting at most timeoutMilliseconds; false when there is none.
    virtual bool nextObject(int timeoutMilliseconds) = 0;
    // Reads a property of the current object; an empty optional is a null property.
    virtual std::int32_t readProperty(const std::wstring &name, std::optional<std::wstring> &text) = 0;
    // Releases the enumeration of the last query.
    virtual void endQuery() = 0;

    virtual void close() = 0;
};

} // namespace Platform
