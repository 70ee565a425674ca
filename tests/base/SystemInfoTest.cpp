/*
 * Runs SystemInfo against a scripted management service and, in the last test, against the real
 * machine. The fake keys its answers by query text, hands out objects one by one and counts open
 * queries and close calls. A test sets up answers and failures first, because a single call to
 * query runs the whole session, and then compares the stored values, the error text and the fake's
 * counters.
 */
#include "SystemInfo.h"
#include "SystemInfoProvider.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Properties = std::map<std::wstring, std::optional<std::wstring>>;

// The fake looks answers up by this exact text. If SystemInfo sent a string that differed in one
// character, the query would succeed with no objects and the values would come out empty.
const std::wstring processorQuery = L"SELECT * FROM Win32_Processor";
const std::wstring operatingSystemQuery = L"SELECT * FROM Win32_OperatingSystem";
const std::wstring computerSystemQuery = L"SELECT * FROM Win32_ComputerSystem";
const std::wstring videoControllerQuery = L"SELECT * FROM Win32_VideoController";

const std::int32_t classNotFound = static_cast<std::int32_t>(0x80041010u);

// A management service whose answers and failures the test sets.
class FakeProvider : public Platform::SystemInfoProvider
{
public:
    enum Step { Library, Security, Locator, Connect, Blanket };

    std::map<Step, std::int32_t> stepFailures;
    // An entry makes executeQuery return before openQueries is raised, so no endQuery call is owed
    // for that query.
    std::map<std::wstring, std::int32_t> queryFailures;
    std::map<std::wstring, std::vector<Properties>> objects;

    std::vector<std::pair<std::wstring, std::wstring>> reads; // (query, property) per object read
    std::wstring connectedNamespace;
    int timeoutMilliseconds = 0;
    int closeCount = 0;
    // Raised by a successful executeQuery and lowered by endQuery; 0 after a run shows that the
    // two were balanced.
    int openQueries = 0;

    std::int32_t initializeLibrary() override { return step(Library); }
    std::int32_t initializeSecurity() override { return step(Security); }
    std::int32_t createLocator() override { return step(Locator); }
    std::int32_t connectNamespace(const std::wstring &nameSpace) override
    {
        connectedNamespace = nameSpace;
        return step(Connect);
    }
    std::int32_t setProxyBlanket() override { return step(Blanket); }

    std::int32_t executeQuery(const std::wstring &query) override
    {
        const auto failure = queryFailures.find(query);
        if (failure != queryFailures.end())
            return failure->second;
        ++openQueries;
        currentQuery = query;
        nextIndex = 0;
        return 0;
    }

    bool nextObject(int timeout) override
    {
        timeoutMilliseconds = timeout;
        // An unscripted query gets an empty list here and so ends at once. The current pointer
        // leads into this list, which must stay unchanged until the reads of that object are done.
        const std::vector<Properties> &results = objects[currentQuery];
        current = nextIndex < results.size() ? &results[nextIndex++] : nullptr;
        return current != nullptr;
    }

    std::int32_t readProperty(const std::wstring &name, std::optional<std::wstring> &text) override
    {
        reads.emplace_back(currentQuery, name);
        // Needs a preceding nextObject that returned true, since current is null otherwise.
        const auto property = current->find(name);
        // A missing property is an error and leaves text as it was, while a property stored as
        // nullopt is a successful read of a null value.
        if (property == current->end())
            return static_cast<std::int32_t>(0x80041002u);
        text = property->second;
        return 0;
    }

    void endQuery() override { --openQueries; }
    void close() override { ++closeCount; }

private:
    std::int32_t step(Step which) const
    {
        const auto failure = stepFailures.find(which);
        return failure == stepFailures.end() ? 0 : failure->second;
    }

    std::wstring currentQuery;
    std::size_t nextIndex = 0;
    const Properties *current = nullptr;
};

// A service with one object per class that answers every property of the table.
FakeProvider completeProvider()
{
    FakeProvider provider;
    provider.objects[processorQuery] = {{{L"Name", L"CPU"}, {L"AddressWidth", L"64"}, {L"NumberOfCores", L"8"}}};
    provider.objects[operatingSystemQuery] = {
        {{L"FreePhysicalMemory", L"1024"}, {L"Caption", L"OS"}, {L"Version", L"10.0"}}};
    provider.objects[computerSystemQuery] = {{{L"TotalPhysicalMemory", L"2048"}}};
    provider.objects[videoControllerQuery] = {{{L"Name", L"GPU"}, {L"DriverVersion", L"1.2"}}};
    return provider;
}

QString capturedDebugOutput;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedDebugOutput += message;
}

} // namespace

TEST(SystemInfo, QueriesTheNineEntriesInKeyOrder)
{
    FakeProvider provider = completeProvider();
    SystemInfo info;
    // A successful query must leave the caller's string alone, so it starts with a recognisable
    // text.
    QString error = QStringLiteral("untouched");
    ASSERT_TRUE(info.query(provider, error));
    EXPECT_EQ(error, QStringLiteral("untouched"));

    // Reads follow the key order and are not grouped by class: the operating system class is read
    // for key 3 and again for keys 7 and 8.
    const std::vector<std::pair<std::wstring, std::wstring>> expectedReads = {
        {processorQuery, L"Name"},
        {processorQuery, L"AddressWidth"},
        {processorQuery, L"NumberOfCores"},
        {operatingSystemQuery, L"FreePhysicalMemory"},
        {computerSystemQuery, L"TotalPhysicalMemory"},
        {videoControllerQuery, L"Name"},
        {videoControllerQuery, L"DriverVersion"},
        {operatingSystemQuery, L"Caption"},
        {operatingSystemQuery, L"Version"},
    };
    EXPECT_EQ(provider.reads, expectedReads);
    const std::vector<std::wstring> expectedValues = {L"CPU", L"64", L"8", L"1024", L"2048",
                                                      L"GPU", L"1.2", L"OS", L"10.0"};
    // The key is also the index into expectedValues, so the keys must run from 0 without gaps in
    // the order of that list.
    for (int key = SystemInfo::ProcessorName; key <= SystemInfo::OperatingSystemVersion; ++key)
        EXPECT_EQ(info.value(key), expectedValues[static_cast<std::size_t>(key)]) << "key " << key;

    EXPECT_EQ(provider.connectedNamespace, L"ROOT\\CIMV2");
    EXPECT_EQ(provider.timeoutMilliseconds, 5000);
    EXPECT_EQ(provider.openQueries, 0);
    EXPECT_EQ(provider.closeCount, 1);
}

TEST(SystemInfo, JoinsSeveralAnswersAndTrimsTheEnd)
{
    using Answers = std::vector<std::optional<std::wstring>>;
    // A bar separates neighbouring objects and a null adds no text, so "A" and null give "A|".
    // Trimming applies to the joined text and not to each part: "A " and "B" keep the inner space
    // in "A |B".
    const struct
    {
        Answers names;
        std::wstring value;
    } cases[] = {
        {{L"Adapter A", L"Adapter B"}, L"Adapter A|Adapter B"},
        {{std::nullopt}, L""},
        {{L"Adapter  "}, L"Adapter "}, // exactly one trailing space goes
        {{L"A ", L"B"}, L"A |B"},
        {{std::nullopt, L"B"}, L"|B"},
        {{L"A", std::nullopt}, L"A|"},
        {{}, L""},
    };
    for (const auto &c : cases) {
        FakeProvider provider = completeProvider();
        provider.objects[videoControllerQuery].clear();
        // Each adapter also carries a DriverVersion, because a missing property would make the
        // whole query fail.
        for (const auto &name : c.names)
            provider.objects[videoControllerQuery].push_back({{L"Name", name}, {L"DriverVersion", L"1"}});
        SystemInfo info;
        QString error;
        ASSERT_TRUE(info.query(provider, error));
        EXPECT_EQ(info.value(SystemInfo::GraphicsAdapterName), c.value)
            << QString::fromStdWString(c.value).toStdString();
    }
}

TEST(SystemInfo, SessionFailuresGiveTheirTexts)
{
    const std::int32_t classNotRegistered = static_cast<std::int32_t>(0x80040154u);
    // Codes are printed as unsigned hexadecimal without padding: 5 gives 0x5 and -1 gives
    // 0xffffffff. When the library fails to start, close must not be called; a failure in one of
    // the other steps still needs exactly one close.
    const struct
    {
        FakeProvider::Step step;
        std::int32_t code;
        const char *text;
        int closeCount;
    } cases[] = {
        {FakeProvider::Library, classNotRegistered, "Failed to initialize COM library. Error code = 0x80040154\n", 0},
        {FakeProvider::Security, 5, "Failed to initialize security. Error code = 0x5\n", 1},
        {FakeProvider::Locator, classNotRegistered, "Failed to create IWbemLocator object. Err code = 0x80040154\n", 1},
        {FakeProvider::Connect, -1, "Could not connect. Error code = 0xffffffff\n", 1},
        {FakeProvider::Blanket, 0x7fffffff, "Could not set proxy blanket. Error code = 0x7fffffff\n", 1},
    };
    for (const auto &c : cases) {
        FakeProvider provider = completeProvider();
        provider.stepFailures[c.step] = c.code;
        SystemInfo info;
        QString error;
        EXPECT_FALSE(info.query(provider, error));
        EXPECT_EQ(error, QString::fromLatin1(c.text));
        EXPECT_TRUE(provider.reads.empty());
        EXPECT_EQ(provider.closeCount, c.closeCount) << c.text;
    }
}

TEST(SystemInfo, FailedQueryKeepsEarlierAnswersAndMessages)
{
    FakeProvider provider = completeProvider();
    // The adapter name has key 5, so five values are stored and five messages collected when its
    // query fails. Those stay, the failure text is added behind them, and the later keys keep
    // empty values.
    provider.queryFailures[videoControllerQuery] = classNotFound;
    SystemInfo info;
    QString error;
    EXPECT_FALSE(info.query(provider, error));
    EXPECT_EQ(error, QStringLiteral(" OS Name : CPU\n OS Name : 64\n OS Name : 8\n OS Name : 1024\n OS Name : 2048\n"
                                    "Query for operating system name failed. Error code = 0x80041010\n"));
    EXPECT_EQ(info.value(SystemInfo::TotalPhysicalMemory), L"2048");
    EXPECT_EQ(info.value(SystemInfo::GraphicsAdapterName), L"");
    EXPECT_EQ(info.value(SystemInfo::OperatingSystemCaption), L"");
    EXPECT_EQ(provider.openQueries, 0);
    EXPECT_EQ(provider.closeCount, 1);
}

TEST(SystemInfo, UnreadablePropertyDropsTheMessages)
{
    FakeProvider provider = completeProvider();
    // The object exists but lacks the property, so the read fails and not the query. That query is
    // already open and must still be ended, and the messages of the four earlier values give way
    // to the one error text.
    provider.objects[computerSystemQuery] = {{{L"SomethingElse", L"1"}}};
    SystemInfo info;
    QString error;
    capturedDebugOutput.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const bool result = info.query(provider, error);
    // The old handler goes back before the checks, so later Qt messages do not end up in the
    // captured text.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(result);
    EXPECT_EQ(error, QStringLiteral("Cannot get property."));
    EXPECT_EQ(capturedDebugOutput, QStringLiteral("Cannot get property."));
    EXPECT_EQ(info.value(SystemInfo::FreePhysicalMemory), L"1024");
    EXPECT_EQ(provider.openQueries, 0);
    EXPECT_EQ(provider.closeCount, 1);
}

TEST(SystemInfo, UnknownKeyIsEmpty)
{
    SystemInfo info;
    EXPECT_EQ(info.value(42), L"");
    EXPECT_EQ(&SystemInfo::instance(), &SystemInfo::instance());
}

TEST(SystemInfo, QueriesThisMachine)
{
    SystemInfo info;
    QString error;
    ASSERT_TRUE(info.query(error)) << error.toStdString();
    // The expected width comes from the pointer size of this build, 8 bytes giving 64, so the
    // build has to match the width the machine reports.
    EXPECT_EQ(info.value(SystemInfo::ProcessorAddressWidth), std::to_wstring(sizeof(void *) * 8));
    // stoull throws on empty text, so an unanswered memory entry fails the test as well.
    EXPECT_GT(std::stoull(info.value(SystemInfo::TotalPhysicalMemory)), 0u);
    EXPECT_GT(std::stoull(info.value(SystemInfo::FreePhysicalMemory)), 0u);
    EXPECT_FALSE(info.value(SystemInfo::OperatingSystemCaption).empty());
    EXPECT_FALSE(info.value(SystemInfo::OperatingSystemVersion).empty());
}
