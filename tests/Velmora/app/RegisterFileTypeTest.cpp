/*
 * Registers a project file type in a temporary desktop and checks the result from outside: with
 * xdg-mime, by reading the written files and by running the registered command. The fixture
 * redirects the XDG folders through the process environment, which started tools inherit, so its
 * SetUp must come before any registration. execArguments and entryValue read a desktop entry back,
 * so that a command is judged by the program and arguments it yields. The last test does without
 * the fixture, because it passes full paths to writeRecordFile.
 */
#include "RegisterFileType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Environment variables a test changes, set back when it ends.
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        for (const auto &saved : m_saved) {
            // The flag keeps a variable that was unset apart from one that was set but empty; the
            // value alone would be an empty array for both.
            if (saved.second.first)
                qputenv(saved.first.c_str(), saved.second.second);
            else
                qunsetenv(saved.first.c_str());
        }
    }
    void set(const char *name, const QByteArray &value)
    {
        // The old value has to be saved before it is overwritten.
        remember(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(const char *name)
    {
        // Only the first value seen is saved. A test may set PATH once per case, and a later save
        // would restore a value of the test's own making.
        if (!m_saved.count(name))
            m_saved[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    }
    std::map<std::string, std::pair<bool, QByteArray>> m_saved;
};

// A desktop of its own: data and configuration folders in a temporary folder, no desktop
// environment named (so the tools take their generic paths), and a program whose path has
// a blank in it, which writes the file it is asked to open next to itself.
class FileTypeRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        environment.set("XDG_DATA_HOME", QFile::encodeName(root.path() + "/data"));
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(root.path() + "/config"));
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            environment.unset(name);
        ASSERT_TRUE(QDir().mkpath(root.path() + "/my apps"));
        programPath = root.path() + "/my apps/velmora";
        writeScript(programPath, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n");
    }

    // ASSERT_TRUE needs a function returning void, and a failure leaves only this function, not
    // the calling test.
    static void writeScript(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing flushes the script and must come before it is run, since Linux refuses to
        // execute a file that is open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Waits at most 30 seconds. A program that can't be started or doesn't finish gives a null
    // string; the exit code is not looked at. Trimming drops the line break the tools print after
    // their answer.
    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // A file that can't be opened reads as an empty string, the same as an empty file.
    static QString readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Members are destroyed in reverse order, so the environment is restored before the temporary
    // folder it points to is removed.
    QTemporaryDir root;
    ScopedEnvironment environment;
    QString programPath;
};

// The arguments of an Exec value as a launcher makes them: string escapes undone, quoted
// arguments unquoted, %f replaced by the file.
QStringList execArguments(const QString &exec, const QString &file)
{
    // First pass, string escapes: \n becomes a line break, \s a blank, and a backslash before
    // another character is dropped.
    QString value;
    for (int i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            value += next == 'n' ? QChar('\n') : next == 's' ? QChar(' ') : next;
        } else {
            value += exec[i];
        }
    }
    QStringList arguments;
    QString current;
    // Second pass, quoting. The started flag marks an argument that exists even if it has no
    // characters, so "" counts as an argument while a run of blanks adds none.
    bool quoted = false, started = false;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted && c == '\\' && i + 1 < value.size()) {
            current += value[++i];
        } else if (c == '"') {
            quoted = !quoted;
            started = true;
        } else if (c == ' ' && !quoted) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments << current;
    // Only an argument that is exactly %f becomes the file; elsewhere %% shrinks to %.
    for (QString &argument : arguments)
        argument = argument == "%f" ? file : argument.replace("%%", "%");
    return arguments;
}

// Returns what follows the first "key=" at the start of a line. A missing key and an empty value
// both come back empty.
QString entryValue(const QString &entry, const QString &key)
{
    for (const QString &line : entry.split('\n')) {
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return QString();
}

} // namespace

TEST_F(FileTypeRegistrationTest, ProjectFilesOpenWithTheProgram)
{
    RegisterFileType record;
    ASSERT_TRUE(prepareFileTypeRegistration(record, programPath));
    EXPECT_EQ(record.openCommand(), '"' + programPath + "\" %f");
    EXPECT_EQ(record.secondCommand(), record.openCommand());
    ASSERT_TRUE(record.registerAll());

    // The inner block closes the file, so its bytes are on disk before xdg-mime looks at it.
    const QString project = root.path() + "/x.vmp";
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("VMP\x01\x02 project bytes");
    }
    EXPECT_EQ(run("xdg-mime", {"query", "filetype", project}), QString("application/x-velmora-vmp"));
    EXPECT_EQ(run("xdg-mime", {"query", "default", "application/x-velmora-vmp"}), QString("velmora.document.desktop"));

    const QString entry = readFile(root.path() + "/data/applications/velmora.document.desktop");
    EXPECT_EQ(entryValue(entry, "MimeType"), QString("application/x-velmora-vmp;"));
    const QStringList command = execArguments(entryValue(entry, "Exec"), project);
    // Two arguments, although the program path has a blank in it, show that the quoting held.
    ASSERT_EQ(command.size(), 2) << entry.toStdString();
    EXPECT_EQ(command[0], programPath);
    // Running the command makes the script store its first argument without a line break, so the
    // file's text can be compared with the project path directly.
    EXPECT_EQ(QProcess::execute(command[0], command.mid(1)), 0);
    EXPECT_EQ(readFile(root.path() + "/my apps/opened"), project);
}

TEST_F(FileTypeRegistrationTest, OpenCommandQuotesWhatAShellOrLauncherWouldRead)
{
    // Inside the quotes a backslash goes before each double quote, dollar sign, backquote and
    // backslash, and % is doubled so it isn't taken for a field code such as %f.
    EXPECT_EQ(desktopOpenCommand("/opt/a \"b\" $c `d` \\e 100%"),
              QString("\"/opt/a \\\"b\\\" \\$c \\`d\\` \\\\e 100%%\" %f"));
    // The literal holds four backslashes: undoing string escapes leaves two, unquoting leaves one.
    const QStringList command = execArguments("\"/opt/a\\\\\\\\b 5%%\" %f", "/f.vmp");
    EXPECT_EQ(command, QStringList({"/opt/a\\b 5%", "/f.vmp"}));
    EXPECT_FALSE(currentProgramPath().isEmpty());
    EXPECT_TRUE(prepareFileTypeRegistration());
}

TEST_F(FileTypeRegistrationTest, MissingPartsAreSkipped)
{
    // The package and entry flags say which of the two files should exist afterwards. A missing
    // part isn't a failure: registerAll still returns true.
    struct Case
    {
        const char *name;
        QString extension, progId, openCommand;
        bool package, entry;
    } cases[] = {
        {"no extension: no type", "", "Velmora.Document", "\"/p\" %f", false, true},
        {"no ProgID: the type without an entry", "vmp", "", "\"/p\" %f", true, false},
        {"no open command: no entry", "vmp", "Velmora.Document", "", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case wrote, so that its files can't pass for this case's.
        QDir(root.path() + "/data").removeRecursively();
        RegisterFileType record;
        record.setExtension(c.extension);
        record.setProgId(c.progId);
        record.setOpenCommand(c.openCommand);
        EXPECT_TRUE(record.registerAll());
        EXPECT_EQ(QFileInfo::exists(root.path() + "/data/mime/packages/velmora-vmp.xml"), c.package);
        EXPECT_EQ(QFileInfo::exists(root.path() + "/data/applications/velmora.document.desktop"), c.entry);
    }
    // Without an extension the entry names no type.
    EXPECT_TRUE(entryValue(readFile(root.path() + "/data/applications/velmora.document.desktop"), "MimeType").isEmpty());
}

TEST_F(FileTypeRegistrationTest, OldRecordsAreReplacedWhole)
{
    const QString package = root.path() + "/data/mime/packages/velmora-vmp.xml";
    const QString entry = root.path() + "/data/applications/velmora.document.desktop";
    // The old Exec line sits behind 4096 bytes of filler, so writing shorter text over the start
    // without truncating would leave it in place.
    const QByteArray old = QByteArray(4096, 'x') + "\n[Desktop Entry]\nExec=/bin/old\n";
    for (const QString &path : {package, entry}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    RegisterFileType record;
    prepareFileTypeRegistration(record, programPath);
    // A line break in the description would start a new key in the entry if it were written as it
    // is.
    record.setDescription("Velmora Project\nExec=/bin/evil");
    ASSERT_TRUE(record.registerAll());
    const QString entryText = readFile(entry);
    EXPECT_TRUE(entryText.startsWith("[Desktop Entry]\n")) << entryText.toStdString();
    EXPECT_FALSE(entryText.contains("/bin/old"));
    // The leading line break matters: the escaped description still contains the Exec text, but
    // within the Name line.
    EXPECT_FALSE(entryText.contains("\nExec=/bin/evil"));
    EXPECT_EQ(entryValue(entryText, "Name"), QString("Velmora Project\\nExec=/bin/evil"));
    const QString packageText = readFile(package);
    EXPECT_TRUE(packageText.startsWith("<?xml")) << packageText.toStdString();
    EXPECT_FALSE(packageText.contains("xxxx"));
}

TEST_F(FileTypeRegistrationTest, FailuresMakeRegistrationFail)
{
    const QString tools = root.path() + "/tools";
    ASSERT_TRUE(QDir().mkpath(tools));
    // A tool name puts a script that exits with 3 in front of the real tool. "none" only adds a
    // script under a name that isn't a tool's, so the failure has to come from the extension or
    // ProgID.
    struct Case
    {
        const char *name;
        const char *failingTool; // null: no tools at all on the path
        QString extension, progId;
    } cases[] = {
        {"the type database tool fails", "update-mime-database", "vmp", "Velmora.Document"},
        {"the entry database tool fails", "update-desktop-database", "vmp", "Velmora.Document"},
        {"no tools can be found", nullptr, "vmp", "Velmora.Document"},
        {"an extension that is no file name", "none", "../vmp", "Velmora.Document"},
        {"a ProgID that is no file name", "none", "vmp", "../Velmora"},
    };
    // Read once before the loop, because each case changes PATH and would otherwise build on the
    // one before.
    const QByteArray realPath = qgetenv("PATH");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(tools).removeRecursively();
        QDir().mkpath(tools);
        if (c.failingTool)
            writeScript(tools + '/' + c.failingTool, "#!/bin/sh\nexit 3\n");
        environment.set("PATH", c.failingTool ? QFile::encodeName(tools) + ':' + realPath : QFile::encodeName(tools));
        RegisterFileType record;
        prepareFileTypeRegistration(record, programPath);
        // Set after the preparation, so that registerAll sees the values of the case.
        record.setExtension(c.extension);
        record.setProgId(c.progId);
        EXPECT_FALSE(record.registerAll());
    }
    // Nothing was written outside the data folder.
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/vmp"));
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/data/Velmora.desktop"));
}

TEST(RecordFile, RefusesMissingArguments)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A null path or null text is refused, but empty text is valid and gives an empty file, with
    // the missing folder "new" created on the way.
    EXPECT_FALSE(RegisterFileType::writeRecordFile(QString(), "text"));
    EXPECT_FALSE(RegisterFileType::writeRecordFile(folder.path() + "/a", QString()));
    EXPECT_TRUE(RegisterFileType::writeRecordFile(folder.path() + "/new/b", ""));
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/new/b"));
}
