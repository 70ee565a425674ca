/*
 * Checks the Linux parsers on fixed text and then the provider on the real machine. The parsers
 * take their input as a string, so each format case is a literal next to its expected result. The
 * provider tests depend on the order of calls: executeQuery selects a class, nextObject steps to
 * an object, and readProperty reads from it.
 */
#include "LinuxSystemInfoProvider.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

void expectPackages(const std::vector<ProcessorPackage> &packages, const std::vector<ProcessorPackage> &expected)
{
    // Stops here on a size difference, because the loop indexes both lists.
    ASSERT_EQ(packages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(packages[i].name, expected[i].name) << "package " << i;
        EXPECT_EQ(packages[i].cores, expected[i].cores) << "package " << i;
    }
}

} // namespace

TEST(LinuxSystemInfoParsers, CpuInfoGroupsProcessorsByPackage)
{
    // Each processor block repeats the core count of its package, so the count must be taken once
    // per physical id: ids 0, 0, 1, 1 with 2 cores each give two packages of 2, not of 4.
    const QString twoSockets = QStringLiteral(
        "processor\t: 0\nmodel name\t: Alpha 9000\nphysical id\t: 0\ncpu cores\t: 2\n\n"
        "processor\t: 1\nmodel name\t: Alpha 9000\nphysical id\t: 0\ncpu cores\t: 2\n\n"
        "processor\t: 2\nmodel name\t: Beta 100\nphysical id\t: 1\ncpu cores\t: 2\n\n"
        "processor\t: 3\nmodel name\t: Beta 100\nphysical id\t: 1\ncpu cores\t: 2\n");
    expectPackages(parseCpuInfo(twoSockets), {{QStringLiteral("Alpha 9000"), 2}, {QStringLiteral("Beta 100"), 2}});

    // Hyper-threads: four logical processors on two cores.
    const QString smt = QStringLiteral(
        "processor : 0\nmodel name : Gamma\nphysical id : 0\ncpu cores : 2\n"
        "processor : 1\nmodel name : Gamma\nphysical id : 0\ncpu cores : 2\n"
        "processor : 2\nmodel name : Gamma\nphysical id : 0\ncpu cores : 2\n"
        "processor : 3\nmodel name : Gamma\nphysical id : 0\ncpu cores : 2\n");
    // No blank lines part the blocks in this text, so the processor line alone has to start a new
    // one.
    expectPackages(parseCpuInfo(smt), {{QStringLiteral("Gamma"), 2}});
}

TEST(LinuxSystemInfoParsers, CpuInfoWithoutPackageFieldsCountsProcessors)
{
    // Without physical id and cpu cores, the processors fall into one nameless package and are
    // counted, here 3; the Hardware line before the first one adds nothing.
    const QString sparse = QStringLiteral(
        "Hardware : board\n\nprocessor : 0\nBogoMIPS : 50.00\n\nprocessor : 1\nBogoMIPS : 50.00\n\n"
        "processor : 2\nBogoMIPS : 50.00\n");
    expectPackages(parseCpuInfo(sparse), {{QString(), 3}});
    expectPackages(parseCpuInfo(QString()), {});
    // A model name before any processor line belongs to no package, and a line without a colon is
    // passed over.
    expectPackages(parseCpuInfo(QStringLiteral("model name : orphan\ngarbage\n")), {});
}

TEST(LinuxSystemInfoParsers, OsReleaseCaption)
{
    // The key must match as a whole, so neither NAME nor XPRETTY_NAME supplies the caption and the
    // result is "Linux". Within double quotes, the backslash before a quote, a backslash or a
    // dollar sign is dropped.
    const struct
    {
        const char *text;
        const char *caption;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single quoted'\n", "Single quoted"},
        {"PRETTY_NAME=Plain\n", "Plain"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\"\n", "Say \"hi\" \\ $HOME"},
        {"NAME=Only\n", "Linux"},
        {"XPRETTY_NAME=\"No\"\n", "Linux"},
        {"", "Linux"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseOsReleaseCaption(QString::fromUtf8(c.text)), QString::fromUtf8(c.caption)) << c.text;
}

TEST(LinuxSystemInfoParsers, DrmAdapterFromUevent)
{
    // With both fields the id goes in brackets behind the driver; with one, that field stands
    // alone; with neither, the name is empty.
    const struct
    {
        const char *uevent;
        const char *name;
    } cases[] = {
        {"DRIVER=i915\nPCI_CLASS=30000\nPCI_ID=8086:3E92\nPCI_SLOT_NAME=0000:00:02.0\n", "i915 (8086:3E92)"},
        {"DRIVER=vc4\nOF_NAME=gpu\n", "vc4"},
        {"PCI_ID=1234:1111\n", "1234:1111"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(drmAdapterName(parseDrmUevent(QString::fromUtf8(c.uevent))), QString::fromUtf8(c.name)) << c.uevent;
}

TEST(LinuxSystemInfoParsers, DrmCardEntriesOnly)
{
    // Only "card" followed by digits up to the end counts. The last number is too large for an int
    // and gives -1 like the other rejected names.
    const struct
    {
        const char *entry;
        int number;
    } cases[] = {
        {"card0", 0}, {"card12", 12}, {"card0-HDMI-A-1", -1}, {"renderD128", -1}, {"card", -1}, {"version", -1},
        {"card99999999999", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(drmCardNumber(QString::fromLatin1(c.entry)), c.number) << c.entry;
}

TEST(LinuxSystemInfoProvider, AnswersTheKnownClasses)
{
    LinuxSystemInfoProvider provider;
    std::optional<std::wstring> text;

    ASSERT_EQ(provider.executeQuery(L"SELECT * FROM Win32_ComputerSystem"), 0);
    // No object is current until nextObject succeeds, so this early read gives FailedCode even
    // though the property exists.
    EXPECT_EQ(provider.readProperty(L"TotalPhysicalMemory", text), LinuxSystemInfoProvider::FailedCode);
    ASSERT_TRUE(provider.nextObject(5000));
    ASSERT_EQ(provider.readProperty(L"TotalPhysicalMemory", text), 0);
    ASSERT_TRUE(text.has_value());
    EXPECT_GT(std::stoull(*text), 0u);
    EXPECT_EQ(provider.readProperty(L"NoSuchProperty", text), LinuxSystemInfoProvider::NotFoundCode);
    EXPECT_FALSE(provider.nextObject(5000));

    ASSERT_EQ(provider.executeQuery(L"SELECT * FROM Win32_Processor"), 0);
    ASSERT_TRUE(provider.nextObject(5000));
    ASSERT_EQ(provider.readProperty(L"AddressWidth", text), 0);
    EXPECT_EQ(text, std::to_wstring(sizeof(void *) * 8));
    ASSERT_EQ(provider.readProperty(L"NumberOfCores", text), 0);
    EXPECT_GT(std::stoi(text.value()), 0);

    // Only the result code is checked, as the number of adapters depends on the machine.
    EXPECT_EQ(provider.executeQuery(L"SELECT * FROM Win32_VideoController"), 0);
    EXPECT_EQ(provider.executeQuery(L"SELECT * FROM Win32_OperatingSystem"), 0);
    EXPECT_TRUE(provider.nextObject(5000));
    provider.close();
}

TEST(LinuxSystemInfoProvider, RejectsUnknownQueries)
{
    LinuxSystemInfoProvider provider;
    // A well-formed query for an unknown class gets InvalidClassCode, while empty text or another
    // kind of statement gets InvalidQueryCode. A rejected query leaves no object to step to.
    EXPECT_EQ(provider.executeQuery(L"SELECT * FROM Win32_Nothing"), LinuxSystemInfoProvider::InvalidClassCode);
    EXPECT_EQ(provider.executeQuery(L""), LinuxSystemInfoProvider::InvalidQueryCode);
    EXPECT_EQ(provider.executeQuery(L"DELETE Win32_Processor"), LinuxSystemInfoProvider::InvalidQueryCode);
    EXPECT_FALSE(provider.nextObject(5000));
}
