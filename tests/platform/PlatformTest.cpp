#include "HugePages.h"
#include "MemoryStatus.h"
#include "PlatformPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(PlatformPaths, JoinsWithOneSlash)
{
    // The last two rows hold the rule for an empty side: it brings no slash, so "" and "b" give
    // "b" and not "/b".
    struct Case { const char *a, *b, *joined; } cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
        {"a/", "/b", "a/b"}, {"", "b", "b"}, {"a", "", "a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Platform::joinPath(c.a, c.b), QString(c.joined)) << c.a << " + " << c.b;
}

TEST(PlatformPaths, DataFolderIsCreatedPrivate)
{
    const QString folder = Platform::dataFolder();
    ASSERT_FALSE(folder.isEmpty());
    QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    // With several flags joined, QFileInfo::permission is true only when they are all set.
    EXPECT_TRUE(info.permission(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

TEST(PlatformPaths, EveryMissingLevelIsMadePrivate)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString outer = base.path() + "/outer";
    // Neither outer nor middle exists yet, so one call has to make three levels, and the loop
    // below looks at each of them.
    const QString inner = outer + "/middle/inner";
    ASSERT_TRUE(Platform::makePrivateFolder(inner));
    ASSERT_TRUE(Platform::makePrivateFolder(inner)); // an existing folder is fine
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString &level : {outer, outer + "/middle", inner}) {
        SCOPED_TRACE(level.toStdString());
        EXPECT_TRUE(QFileInfo(level).isDir());
        // Qt also reports the current user's own rights as separate bits, so the value is masked
        // before it is compared.
        EXPECT_EQ(QFile::permissions(level) & (ownerOnly | QFile::ReadGroup | QFile::ReadOther), ownerOnly);
    }
    // A file in the way is not a folder.
    QFile blocker(base.path() + "/file");
    // Opening for writing creates the file, which then stands where a parent folder would be
    // needed.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(Platform::makePrivateFolder(blocker.fileName() + "/below"));
}

TEST(MemoryStatus, ParsesMeminfo)
{
    // MemFree stands between the two wanted fields and must not be taken for either; 2048 kB has
    // to come out as 2,097,152 bytes.
    const char *text = "MemTotal:       16384 kB\nMemFree:  100 kB\nMemAvailable:    2048 kB\n";
    std::uint64_t available = 0, total = 0;
    ASSERT_TRUE(Platform::parseMeminfo(text, available, total));
    EXPECT_EQ(available, 2048u * 1024u);
    EXPECT_EQ(total, 16384u * 1024u);
    EXPECT_FALSE(Platform::parseMeminfo("MemTotal: 1 kB\n", available, total));
    // A key counts only as a whole name: XMemAvailable contains the wanted one, yet the parse must
    // fail.
    EXPECT_FALSE(Platform::parseMeminfo("XMemAvailable: 5 kB\nMemTotal: 1 kB\n", available, total));
}

TEST(MemoryStatus, SourceCanBeReplaced)
{
    Platform::setMemoryStatusSource([] {
        Platform::MemoryStatus s;
        s.valid = true;
        s.availablePhysicalBytes = 42;
        return s;
    });
    EXPECT_EQ(Platform::memoryStatus().availablePhysicalBytes, 42u);
    // An empty source brings back the machine's own figures, which the checks below read.
    Platform::setMemoryStatusSource({});
    const Platform::MemoryStatus real = Platform::memoryStatus();
    EXPECT_TRUE(real.valid);
    EXPECT_GT(real.totalPhysicalBytes, 0u);
    EXPECT_GT(real.processResidentBytes, 0u);
}

TEST(MemoryStatus, MemoryIsEnoughWithTheReserveToSpare)
{
    constexpr std::uint64_t MiB = 1024 * 1024;
    // The reserve is 200 MiB and must be exceeded: 1200 - 1000 leaves exactly 200, which is not
    // enough, and one byte more is. Added to the request near the top of the range, the reserve
    // would wrap round to a small sum and make 4096 MiB look like plenty.
    struct Case
    {
        const char *name;
        bool valid;
        std::uint64_t availablePhysical, resident, request;
        std::uint64_t expectedAvailable;
        bool enough;
    } cases[] = {
        {"plenty", true, 4096 * MiB, 100 * MiB, 1000 * MiB, 4096 * MiB, true},
        {"exactly the reserve short", true, 1200 * MiB, 0, 1000 * MiB, 1200 * MiB, false},
        {"one byte more", true, 1200 * MiB + 1, 0, 1000 * MiB, 1200 * MiB + 1, true},
        {"less than the reserve", true, 100 * MiB, 0, 0, 100 * MiB, false},
        {"a request near the top of the range", true, 4096 * MiB, 0, ~std::uint64_t(0) - 10, 4096 * MiB, false},
        {"figures unread", false, 4096 * MiB, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The source refers to the table's row, so it has to be taken out before the table goes
        // out of scope.
        Platform::setMemoryStatusSource([&c] {
            Platform::MemoryStatus s;
            s.valid = c.valid;
            s.availablePhysicalBytes = c.availablePhysical;
            s.processResidentBytes = c.resident;
            return s;
        });
        EXPECT_EQ(Platform::availableMemory(), c.expectedAvailable);
        EXPECT_EQ(Platform::isMemoryEnough(c.request), c.enough);
    }
    Platform::setMemoryStatusSource({});
    EXPECT_TRUE(Platform::isMemoryEnough(1024)); // this machine has more than 200 MiB free
}

TEST(HugePages, PrefaultingKeepsContents)
{
    // Large enough to be backed in several pieces, with an odd start inside a page.
    std::vector<std::uint32_t> values(3000000);
    // The multiplier is odd, so the low 32 bits differ for every index and a misplaced page cannot
    // pass for the right one.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::uint32_t>(i * 2654435761u);
    Platform::prefaultPages(reinterpret_cast<char *>(values.data()) + 3, values.size() * sizeof(std::uint32_t) - 3);
    // A null start and a zero length must both return without touching memory.
    Platform::prefaultPages(nullptr, 1 << 20);
    Platform::prefaultPages(values.data(), 0);
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], static_cast<std::uint32_t>(i * 2654435761u)) << i;
}

TEST(HugePages, ReservingMovesTheElementsOnce)
{
    std::vector<std::string> list{"a", "b", std::string(100, 'c')};
    Platform::reserveOnHugePages(list, 1000);
    EXPECT_GE(list.capacity(), 1000u);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b", std::string(100, 'c')}));
    // Taken after the first reserve, so an equal pointer later proves that the second one
    // allocated nothing.
    const std::string *data = list.data();
    Platform::reserveOnHugePages(list, 10); // room enough: nothing moves
    EXPECT_EQ(list.data(), data);
}

TEST(HugePages, ReleasingZeroesOnlyTheWholePagesInside)
{
    // Five pages and a bit, given from an odd start: the pages the start and end cut
    // into keep what they hold.
    const std::size_t page = 4096;
    std::vector<std::uint8_t> block(6 * page + 100, 7);
    // Rounds the start up to a page boundary, which costs at most 4095 bytes; the spare page and
    // 100 bytes of the block make up for that.
    std::uint8_t *const aligned = reinterpret_cast<std::uint8_t *>(
        (reinterpret_cast<std::uintptr_t>(block.data()) + page - 1) / page * page);
    std::uint8_t *const start = aligned + 10;
    const std::size_t bytes = 4 * page + 20;
    Platform::releasePages(start, bytes);
    Platform::releasePages(nullptr, page);
    for (std::size_t i = 0; i < block.size(); ++i) {
        const std::uint8_t *at = block.data() + i;
        // The range runs from aligned + 10 to aligned + 16414. Pages 1, 2 and 3 lie wholly inside
        // and become zero, while pages 0 and 4 are cut and keep their sevens.
        const bool released = at >= aligned + page && at < aligned + 4 * page;
        ASSERT_EQ(block[i], released ? 0 : 7) << i;
    }
}

TEST(HugePages, AppendingReleasingPagesCopiesInOrder)
{
    // 262,144 eight-byte elements make one piece; the other lengths fall on either side,
    // with an empty and a filled list receiving.
    struct Case {
        std::size_t length;
        std::size_t alreadyThere;
    };
    // 600,000 elements make two full pieces and 75,712 over.
    const Case cases[] = {{0, 0}, {1, 0}, {262143, 0}, {262144, 0}, {262145, 0}, {600000, 0}, {600000, 3}, {5, 2}};
    for (const Case &c : cases) {
        std::vector<std::uint64_t> from(c.length), to(c.alreadyThere, 99);
        // Adding 1 keeps the values off zero, so an element read from a page already released
        // would differ.
        for (std::size_t i = 0; i < from.size(); ++i)
            from[i] = i * 2654435761u + 1;
        const std::size_t room = from.capacity();
        Platform::appendReleasingPages(to, from);
        EXPECT_TRUE(from.empty()) << c.length;
        // The emptied list keeps its allocation and can be filled again without a new one.
        EXPECT_EQ(from.capacity(), room) << c.length;
        ASSERT_EQ(to.size(), c.alreadyThere + c.length);
        // Exact room is asked for only when the receiver started empty.
        if (c.alreadyThere == 0) {
            EXPECT_EQ(to.capacity(), to.size()) << c.length;
        }
        for (std::size_t i = 0; i < c.alreadyThere; ++i)
            ASSERT_EQ(to[i], 99u);
        for (std::size_t i = 0; i < c.length; ++i)
            ASSERT_EQ(to[c.alreadyThere + i], i * 2654435761u + 1) << c.length << " " << i;
    }
}
