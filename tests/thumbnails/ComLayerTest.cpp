/*
 * Exercises the pieces that the thumbnail providers stand on, each by itself: interface lookup,
 * the module's object count, the in-memory stream, content loading, word and number parsing, and
 * the file-backed registry. The stream is tested before the loader because the loader's cases rely
 * on its scripted failures, size claims and short reads. Most tests walk a table of named cases,
 * so a failure reports the case it came from. The registry test works on a real file in a
 * temporary folder and compares the text written there.
 */
#include "ComMemoryStream.h"
#include "IniRegistry.h"
#include "InterfaceTable.h"
#include "RefCount.h"
#include "StreamContent.h"
#include "TextWords.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Release never deletes, so instances can live on the stack and their counts can be read after the
// calls.
struct CountedObject : IUnknown
{
    int references = 0;
    HRESULT QueryInterface(REFIID, void **) override { return E_NOTIMPL; }
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override { return ULONG(--references); }
};

TEST(ComLayer, InterfaceTableSearch)
{
    CountedObject first, second;
    const InterfaceEntry table[] = {{&IID_IStream, &first}, {&IID_IObjectWithSite, &second}};
    struct Case
    {
        const char *name;
        const IID &iid;
        HRESULT result;
        IUnknown *object;
    };
    const Case cases[] = {
        {"the first entry", IID_IStream, S_OK, &first},
        {"the second entry", IID_IObjectWithSite, S_OK, &second},
        {"IUnknown is the first entry", IID_IUnknown, S_OK, &first},
        {"an interface not listed", IID_IClassFactory, E_NOINTERFACE, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-null, so the case of an unlisted interface passes only if the search itself
        // clears the pointer.
        void *object = &first;
        first.references = second.references = 0;
        EXPECT_EQ(searchInterfaceTable(table, c.iid, &object), c.result);
        EXPECT_EQ(object, c.object);
        // A hit takes exactly one reference, on the object found; a miss takes none on either
        // object.
        EXPECT_EQ(first.references + second.references, c.object ? 1 : 0);
        if (c.object) {
            EXPECT_EQ(static_cast<CountedObject *>(c.object)->references, 1);
        }
    }
    EXPECT_EQ(searchInterfaceTable(table, IID_IStream, nullptr), E_POINTER);
}

TEST(ComLayer, ModuleObjectsNeverGoBelowZero)
{
    // The count is shared by the whole process, so the checks are relative to the value found
    // here. The extra release is tried only from zero, where a plain decrement would give -1; from
    // a higher count it would take away a reference that belongs to someone else.
    const LONG before = ModuleObjects::count();
    EXPECT_EQ(ModuleObjects::add(), before + 1);
    EXPECT_EQ(ModuleObjects::release(), before);
    if (before == 0) {
        EXPECT_EQ(ModuleObjects::release(), 0);
    }
    EXPECT_EQ(ModuleObjects::count(), before);
}

TEST(ComLayer, MemoryStreamBehaviours)
{
    // The behaviour lists the result of Stat, the result of Read, the size claimed and the most
    // bytes one Read gives. In the last two, -1 leaves the stream's real size and sets no limit.
    // Here ten bytes claim to be 40 and arrive as 4, 4, 2 and then 0.
    ComMemoryStream stream(QByteArray("0123456789"), {S_OK, S_OK, 40, 4});
    STATSTG statistics{};
    ASSERT_EQ(stream.Stat(&statistics, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(statistics.size, 40u) << "the size it claims";
    char buffer[16] = {};
    ULONG read = 99;
    EXPECT_EQ(stream.Read(buffer, 16, &read), S_OK);
    EXPECT_EQ(read, 4u) << "at most the read limit";
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(stream.Read(buffer, 16, &read), S_OK);
    EXPECT_EQ(stream.Read(buffer, 16, &read), S_OK);
    EXPECT_EQ(read, 2u) << "what is left";
    // The end of the content is S_OK with a count of 0, so a reader has to look at the count and
    // not at the result.
    EXPECT_EQ(stream.Read(buffer, 16, &read), S_OK);
    EXPECT_EQ(read, 0u);
    ComMemoryStream failing(QByteArray("x"), {STG_E_INVALIDFUNCTION, STG_E_READFAULT, -1, -1});
    EXPECT_EQ(failing.Stat(&statistics, 0), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(failing.Read(buffer, 1, &read), STG_E_READFAULT);
    EXPECT_EQ(read, 0u);
}

TEST(ComLayer, StreamContentLoads)
{
    struct Case
    {
        const char *name;
        ComMemoryStream::Behaviour behaviour;
        bool loaded;
        std::uint32_t length;
    };
    // The loaded length is the smaller of the size claimed and the bytes read. The claim of 2^32 +
    // 10 has 10 in its low 32 bits, which is the true length here, so a loader that cut the size
    // to 32 bits would wrongly accept it.
    const Case cases[] = {
        {"all of it", {}, true, 10},
        {"a short read: what was read", {S_OK, S_OK, -1, 3}, true, 3},
        {"a stream claiming less: what it claims", {S_OK, S_OK, 6, -1}, true, 6},
        {"a stream claiming more: what it has", {S_OK, S_OK, 1000, -1}, true, 10},
        {"1 GiB claimed: refused", {S_OK, S_OK, std::int64_t(1) << 30, -1}, false, 0},
        {"4 GiB and more claimed: refused", {S_OK, S_OK, (std::int64_t(1) << 32) + 10, -1}, false, 0},
        {"statistics failing", {E_FAIL, S_OK, -1, -1}, false, 0},
        {"the read failing", {S_OK, E_FAIL, -1, -1}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StreamContent content;
        ComMemoryStream stream(QByteArray("0123456789"), c.behaviour);
        EXPECT_EQ(content.load(stream), c.loaded);
        EXPECT_EQ(content.length(), c.length);
        EXPECT_EQ(content.data() != nullptr, c.loaded);
        if (c.loaded) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(content.data()), int(c.length)),
                      QByteArray("0123456789").left(int(c.length)));
        }
    }
}

TEST(ComLayer, TextWordsAndNumbers)
{
    const char text[] = " solid\tname\r\n  facet 1e999 -1e999 +2.5 0x10 1.5abc abc 4294967296 ";
    // The length leaves out the terminating zero, which is not part of the text.
    TextWords words(text, sizeof text - 1);
    std::string_view word;
    EXPECT_EQ(words.next(word, 255), TextWords::Read::Word);
    EXPECT_EQ(word, "solid");
    // "name" has four characters, one over the limit. The word is consumed all the same, so the
    // next read gives "facet" and not the rest of it.
    EXPECT_EQ(words.next(word, 3), TextWords::Read::TooLong);
    EXPECT_EQ(words.next(word, 255), TextWords::Read::Word);
    EXPECT_EQ(word, "facet");
    struct Case
    {
        const char *word;
        float leading;
        bool whole;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A word counts as whole when the number uses all of its characters. Going out of range does
    // not spoil that: 1e999 becomes infinity and 1e-999 becomes 0. For "1.5abc" the leading number
    // is 1.5, but the word is not whole.
    const Case cases[] = {{"1e999", inf, true},     {"-1e999", -inf, true}, {"+2.5", 2.5f, true}, {"0x10", 16, true},
                          {"1.5abc", 1.5f, false}, {"abc", 0, false},       {"1e-999", 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(wordToFloat(c.word), c.leading);
        float whole = -7;
        EXPECT_EQ(wholeWordToFloat(c.word, whole), c.whole);
    }
    std::uint32_t number = 0;
    // 4294967295 is 2^32 - 1, the largest value that fits; one more is refused and not wrapped.
    // "-1" is refused too, although strtoul would turn it into a large positive number.
    EXPECT_TRUE(wholeWordToUnsigned("4294967295", number));
    EXPECT_EQ(number, 4294967295u);
    EXPECT_FALSE(wholeWordToUnsigned("4294967296", number));
    EXPECT_FALSE(wholeWordToUnsigned("-1", number));
    const char end[] = "last";
    // With no separator after it the word ends where the text ends, which is reported as
    // WordAtEnd; only the read after that finds Nothing.
    TextWords atEnd(end, 4);
    EXPECT_EQ(atEnd.next(word, 255), TextWords::Read::WordAtEnd);
    EXPECT_EQ(atEnd.next(word, 255), TextWords::Read::Nothing);
}

TEST(ComLayer, RegistryFileKeepsKeysAndValues)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The "nested" folder does not exist yet, so the first write has to create it.
    const QString path = folder.filePath(QStringLiteral("nested/registry.ini"));
    IniRegistry registry(path);
    // Each of = % [ ] and the line break has a meaning in the file's own syntax, so each must come
    // back as % and two hex digits.
    const char16_t awkward[] = u"a=b%[c]\nd";
    const std::uint32_t number = 0xCAFE;
    // Sizes are in bytes and include the terminator: nine characters and a zero at two bytes each
    // make 20. The null name is the key's default value, written as @.
    ASSERT_EQ(registry.setValue(HKEY_CLASSES_ROOT, u"CLSID\\{X}\\Server", nullptr, REG_SZ, u"/p/lib.so", 20),
              ERROR_SUCCESS);
    ASSERT_EQ(registry.setValue(HKEY_CLASSES_ROOT, u"CLSID\\{X}\\Server", u"Model", REG_SZ, awkward, sizeof awkward),
              ERROR_SUCCESS);
    ASSERT_EQ(registry.setValue(HKEY_CLASSES_ROOT, u"Other", u"N=1", REG_DWORD, &number, 4), ERROR_SUCCESS);
    ASSERT_EQ(registry.setValue(HKEY_CLASSES_ROOT, u"Other", u"Raw", REG_BINARY, "\x01\x02", 2), ERROR_SUCCESS);

    // A second registry of the file sees what the first wrote, byte for byte.
    IniRegistry again(path);
    // Writing a third key makes this registry save what it has read, so the checks below cover
    // parsing the file as well as writing it.
    ASSERT_EQ(again.setValue(HKEY_CLASSES_ROOT, u"Third", nullptr, REG_SZ, u"", 2), ERROR_SUCCESS);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[HKEY_CLASSES_ROOT\\CLSID\\{X}\\Server]\n@=sz:/p/lib.so\n")) << text.constData();
    EXPECT_TRUE(text.contains("Model=sz:a%3Db%25%5Bc%5D%0Ad\n")) << text.constData();
    EXPECT_TRUE(text.contains("N%3D1=dword:0000cafe\n")) << text.constData();
    EXPECT_TRUE(text.contains("Raw=hex(3):0102\n")) << text.constData();
    file.close();

    // Keys match without regard to case, and the Server key below goes too. The second delete then
    // finds nothing, while the parent CLSID keeps its section.
    EXPECT_EQ(again.deleteTree(HKEY_CLASSES_ROOT, u"clsid\\{x}"), ERROR_SUCCESS);
    EXPECT_EQ(again.deleteTree(HKEY_CLASSES_ROOT, u"CLSID\\{X}"), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray left = file.readAll();
    EXPECT_FALSE(left.contains("{X}"));
    EXPECT_TRUE(left.contains("[HKEY_CLASSES_ROOT\\CLSID]"));
    EXPECT_TRUE(left.contains("[HKEY_CLASSES_ROOT\\Other]"));

    // A file it cannot understand is left as it is.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a registry\n");
    file.close();
    EXPECT_NE(again.setValue(HKEY_CLASSES_ROOT, u"Key", nullptr, REG_SZ, u"", 2), ERROR_SUCCESS);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a registry\n"));
}

} // namespace
