/*
 * Checks the two thumbnail libraries as COM servers, mostly from outside: tests load the built
 * files and call their entry points to get class objects, ask about unloading, register and
 * unregister. BuiltLibraries pairs each library with its own identity and the other one's, and two
 * tests loop over it. Registration through a loaded library is read back as text from the file
 * IniRegistry names, while the last tests call the registration functions directly on a
 * MemoryRegistry, where a failure can be provoked. Application start-up is checked in a separate
 * host process, because it depends on that process's environment.
 */
#include "ThumbnailTestSupport.h"

#include "ComServer.h"
#include "IniRegistry.h"
#include "MemoryRegistry.h"
#include "ThumbnailClasses.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace {

// The subkey name is the interface id of IThumbnailProvider, which is where the shell looks up an
// extension's thumbnail handler. The leading backslash lets it be appended straight to an
// extension such as .slc.
const QString ThumbnailHandler = QStringLiteral("\\shellex\\{E357FCCD-A995-4576-B01F-234630154E96}");

QString text(const WCHAR *value)
{
    return QString::fromUtf16(value);
}

QString classKey(const ServerIdentity &identity)
{
    return QStringLiteral("CLSID\\") + text(identity.classIdText);
}

struct BuiltLibrary
{
    const char *name;
    const char *path;
    const ServerIdentity &identity;
    // Gives the tests a genuine class id that this library has to refuse.
    const ServerIdentity &other;
};

const BuiltLibrary BuiltLibraries[] = {
    {"slicepeek", SLICEPEEK_LIBRARY, SlicePeekIdentity, MeshPeekIdentity},
    {"meshpeek", MESHPEEK_LIBRARY, MeshPeekIdentity, SlicePeekIdentity},
};

TEST(ThumbnailServer, ClassObjectsOfTheBuiltLibraries)
{
    for (const BuiltLibrary &built : BuiltLibraries) {
        SCOPED_TRACE(built.name);
        const LoadedLibrary library = loadThumbnailLibrary(built.path);
        ASSERT_TRUE(library.isLoaded());
        struct Case
        {
            const char *name;
            const CLSID &classId;
            const IID &iid;
            bool withOut;
            HRESULT result;
        };
        // IID_IStream can serve as the unknown class because class ids and interface ids are both
        // GUIDs.
        const Case cases[] = {
            {"a null out pointer", built.identity.classId, IID_IClassFactory, false, E_INVALIDARG},
            {"the other library's class", built.other.classId, IID_IClassFactory, true, CLASS_E_CLASSNOTAVAILABLE},
            {"an unknown class", IID_IStream, IID_IClassFactory, true, CLASS_E_CLASSNOTAVAILABLE},
            {"a foreign interface", built.identity.classId, IID_IThumbnailProvider, true, E_NOINTERFACE},
            {"the factory", built.identity.classId, IID_IClassFactory, true, S_OK},
            {"the factory as IUnknown", built.identity.classId, IID_IUnknown, true, S_OK},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            int marker = 0;
            // Starting from a non-null address tells the two refusals apart: an unavailable class
            // leaves the pointer alone, while an unsupported interface must set it to null.
            void *object = &marker;
            EXPECT_EQ(library.getClassObject(c.classId, c.iid, c.withOut ? &object : nullptr), c.result);
            if (c.result == CLASS_E_CLASSNOTAVAILABLE) {
                EXPECT_EQ(object, &marker) << "left as it is";
            }
            if (c.result == E_NOINTERFACE) {
                EXPECT_EQ(object, nullptr);
            }
            if (c.result == S_OK) {
                ASSERT_NE(object, nullptr);
                EXPECT_EQ(library.canUnloadNow(), S_FALSE);
                // A result of 0 shows that the caller held the only reference, so the library can
                // report itself free in the check below.
                EXPECT_EQ(static_cast<IUnknown *>(object)->Release(), 0u);
            }
            EXPECT_EQ(library.canUnloadNow(), S_OK) << "no object is left behind";
        }
    }
}

TEST(ThumbnailServer, UnloadingFollowsTheFactoriesAndProviders)
{
    const LoadedLibrary library = loadThumbnailLibrary(MESHPEEK_LIBRARY);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(library.canUnloadNow(), S_OK);
    void *object = nullptr;
    ASSERT_EQ(library.getClassObject(MeshPeekIdentity.classId, IID_IClassFactory, &object), S_OK);
    auto *factory = static_cast<IClassFactory *>(object);
    EXPECT_EQ(library.canUnloadNow(), S_FALSE);
    // Locking is refused in both directions, so a client cannot keep the library loaded this way
    // and has to hold an object instead.
    EXPECT_EQ(factory->LockServer(1), E_NOTIMPL);
    EXPECT_EQ(factory->LockServer(0), E_NOTIMPL);

    // Lives on the stack, so its reference counts are constants and Release deletes nothing. It
    // only gives CreateInstance a non-null outer object to refuse.
    struct Outer : IUnknown
    {
        HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } outer;
    void *provider = &outer;
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IThumbnailProvider, &provider), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IThumbnailProvider, nullptr), E_POINTER);
    // A refused interface must leave null in the out pointer, so that a caller has nothing stale
    // to release.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &provider), E_NOINTERFACE);
    EXPECT_EQ(provider, nullptr);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IThumbnailProvider, &provider), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
    // The provider alone keeps the library.
    EXPECT_EQ(library.canUnloadNow(), S_FALSE);
    EXPECT_EQ(static_cast<IThumbnailProvider *>(provider)->Release(), 0u);
    EXPECT_EQ(library.canUnloadNow(), S_OK);
}

TEST(ThumbnailServer, RegisterThenUnregisterLeavesTheExtensionKey)
{
    for (const BuiltLibrary &built : BuiltLibraries) {
        SCOPED_TRACE(built.name);
        const LoadedLibrary library = loadThumbnailLibrary(built.path);
        ASSERT_TRUE(library.isLoaded());
        const QString file = IniRegistry::defaultPath();
        const QString classPath = classKey(built.identity);
        const QString extensionPath = text(built.identity.extension) + ThumbnailHandler;

        ASSERT_EQ(library.registerServer(), S_OK);
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(ini.readAll());
        ini.close();
        // The stored form is a section line with the key path, then @ for the default value and
        // sz: for its type. Matching section and value as one string ties the description to this
        // key and not to some other one.
        EXPECT_TRUE(written.contains(QStringLiteral("[HKEY_CLASSES_ROOT\\") + classPath + QStringLiteral("]\n@=sz:")
                                     + text(built.identity.description)));
        EXPECT_TRUE(written.contains(QStringLiteral("@=sz:") + QFileInfo(QString::fromLocal8Bit(built.path)).absoluteFilePath()))
            << "the library's full path: " << qPrintable(written);
        EXPECT_TRUE(written.contains(QStringLiteral("ThreadingModel=sz:Apartment")));
        EXPECT_TRUE(written.contains(QStringLiteral("[HKEY_CLASSES_ROOT\\") + extensionPath + QStringLiteral("]\n@=sz:")
                                     + text(built.identity.classIdText)));

        ASSERT_EQ(library.unregisterServer(), S_OK);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QString left = QString::fromUtf8(ini.readAll());
        EXPECT_FALSE(left.contains(classPath)) << qPrintable(left);
        EXPECT_TRUE(left.contains(QStringLiteral("[HKEY_CLASSES_ROOT\\") + extensionPath + QStringLiteral("]\n@=sz:")
                                  + text(built.identity.classIdText)));
        // With the class key gone, unregistering reports error 2, file not found. The next call
        // spells the value out as 0x80070000 plus 2, so the expectation does not rest on
        // hresultFromWin32 alone.
        EXPECT_EQ(library.unregisterServer(), hresultFromWin32(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(library.unregisterServer(), HRESULT(0x80070002u));
    }
}

// A library loaded into a process without a Qt application makes one, a GUI one, and draws;
// without a usable display it takes the offscreen platform instead of ending the process.
TEST(ThumbnailServer, ALibraryMakesTheApplicationItNeeds)
{
    struct Case
    {
        const char *name;
        QString display;
        QString platform;
        const char *expected;
    };
    // An empty display or platform means that the variable stays unset. The last row follows the
    // session that runs the tests: xcb when DISPLAY is set, offscreen when it is not.
    const Case cases[] = {
        {"no display", QString(), QString(), "platform=offscreen"},
        {"a display that is not there", QStringLiteral(":4242"), QString(), "platform=offscreen"},
        {"the platform the process chose", QString(), QStringLiteral("offscreen"), "platform=offscreen"},
        {"the display of the tests", qEnvironmentVariable("DISPLAY"), QString(),
         qEnvironmentVariableIsEmpty("DISPLAY") ? "platform=offscreen" : "platform=xcb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The variables that steer Qt's choice of platform are removed first, so that the
        // surrounding desktop session cannot leak into a row.
        QProcessEnvironment environment = programEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        if (!c.display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), c.display);
        if (!c.platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        QProcess host;
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(LIBRARY_HOST_PROGRAM), {QStringLiteral(MESHPEEK_LIBRARY)});
        ASSERT_TRUE(host.waitForFinished(30000));
        const QString report = QString::fromLocal8Bit(host.readAllStandardOutput());
        // Qt aborts the process when it can start no platform plugin, which would show here as a
        // crash and not as an exit code.
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << qPrintable(host.readAllStandardError());
        EXPECT_EQ(host.exitCode(), 0);
        EXPECT_TRUE(report.startsWith(QStringLiteral("application=1 gui=1 "))) << qPrintable(report);
        EXPECT_TRUE(report.contains(QLatin1String(c.expected))) << qPrintable(report);
        EXPECT_TRUE(report.contains(QStringLiteral("picture=32x32 error=0"))) << qPrintable(report);
    }
}

TEST(ThumbnailServer, RegistrationGoesOnAfterAFailedRow)
{
    MemoryRegistry registry;
    // The failure covers what is written under InprocServer32. The description and the extension
    // key lie outside it, so they show whether the other rows are still written.
    registry.failWritesUnder(HKEY_CLASSES_ROOT, classKey(SlicePeekIdentity) + QStringLiteral("\\InprocServer32"),
                             ERROR_ACCESS_DENIED);
    // The failure is reported even though other rows succeed: error 5 becomes 0x80070005.
    EXPECT_EQ(registerServer(registry, SlicePeekIdentity, u"/lib/libslicepeek.so"), hresultFromWin32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(registry.text(HKEY_CLASSES_ROOT, classKey(SlicePeekIdentity)), text(SlicePeekIdentity.description));
    EXPECT_EQ(registry.text(HKEY_CLASSES_ROOT, QStringLiteral(".slc") + ThumbnailHandler),
              text(SlicePeekIdentity.classIdText))
        << "the row after the failed ones is written, and keys compare without regard to case";
    EXPECT_FALSE(registry.value(HKEY_CLASSES_ROOT, classKey(SlicePeekIdentity) + QStringLiteral("\\InprocServer32")));
    EXPECT_EQ(unregisterServer(registry, MeshPeekIdentity), HRESULT(0x80070002u));
}

TEST(ThumbnailServer, RegistryEntriesByType)
{
    struct Case
    {
        const char *name;
        RegistryEntry entry;
        HRESULT result;
        QByteArray stored;
    };
    // Strings are stored as little-endian UTF-16 with their terminator, so "ab" takes 2 * 2 + 2 =
    // 6 bytes and the empty string 2. The number is stored lowest byte first. The expected lengths
    // are explicit because the bytes contain nulls.
    const Case cases[] = {
        {"a string with its terminating null", {HKEY_CLASSES_ROOT, u"Key", u"Name", REG_SZ, u"ab", 0}, S_OK,
         QByteArray("a\0b\0\0\0", 6)},
        {"an expandable string", {HKEY_CLASSES_ROOT, u"Key", u"Name", REG_EXPAND_SZ, u"", 0}, S_OK,
         QByteArray("\0\0", 2)},
        {"a number from the entry", {HKEY_CLASSES_ROOT, u"Key", u"Name", REG_DWORD, nullptr, 0x01020304}, S_OK,
         QByteArray("\x04\x03\x02\x01", 4)},
        {"type 0", {HKEY_CLASSES_ROOT, u"Key", u"Name", REG_NONE, u"x", 0}, E_INVALIDARG, QByteArray()},
        {"a string without text", {HKEY_CLASSES_ROOT, u"Key", u"Name", REG_SZ, nullptr, 0}, E_INVALIDARG, QByteArray()},
        {"another type", {HKEY_CLASSES_ROOT, u"Key", u"Name", REG_BINARY, u"x", 0}, E_INVALIDARG, QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh registry for each row, so that a refused entry can be seen to have stored
        // nothing.
        MemoryRegistry registry;
        EXPECT_EQ(setRegistryEntry(registry, c.entry), c.result);
        const auto stored = registry.value(HKEY_CLASSES_ROOT, QStringLiteral("Key"), QStringLiteral("Name"));
        EXPECT_EQ(stored.has_value(), c.result == S_OK);
        if (stored) {
            EXPECT_EQ(stored->type, c.entry.type);
            EXPECT_EQ(stored->data, c.stored);
        }
    }
    struct Mapping
    {
        LONG error;
        HRESULT result;
    };
    // Zero stays S_OK. A positive code keeps its low 16 bits under 0x80070000, so 0x12345 becomes
    // 0x80072345. A value that is negative as a LONG is already an HRESULT and passes through
    // unchanged, as 0x80004005 does.
    for (const Mapping &m : {Mapping{0, S_OK}, Mapping{2, HRESULT(0x80070002u)}, Mapping{0x12345, HRESULT(0x80072345u)},
                             Mapping{LONG(0x80004005u), E_FAIL}})
        EXPECT_EQ(hresultFromWin32(m.error), m.result) << m.error;
}

} // namespace
