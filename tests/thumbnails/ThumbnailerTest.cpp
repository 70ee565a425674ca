/*
 * Runs the built thumbnailer as a separate process and judges it by its exit code, its messages
 * and the PNG it leaves. Each test that needs files writes them into a temporary folder, starts
 * the program through runProgram and then reads the result back. The exit codes checked are 0 for
 * a picture written, 1 for content that gives none and 2 for wrong arguments. The last test goes
 * the way a desktop does: it installs the entry and MIME package in a private data home, asks for
 * file types, then runs the entry's own command.
 */
#include "ThumbnailTestSupport.h"

#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "SlcFixtureWriter.h"
#include "StlFixtureWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString Thumbnailer = QStringLiteral(THUMBNAILER_PROGRAM);

struct ProgramRun
{
    // Stays -1 when the program did not start, crashed or ran out of time, so such a run cannot
    // pass for one of the exit codes 0, 1 or 2 that the tests expect.
    int exitCode = -1;
    QString output;
};

ProgramRun runProgram(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = programEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Error messages land in the same output as normal ones, so a failed check can print them and
    // WrongArguments can search them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProgramRun run;
    // The wait, at most 30 seconds, also fails when the program could not be started. The exit
    // status is looked at separately because a crashed program counts as finished too.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

QByteArray cubeSlc()
{
    // Five layers, numbered 0 to 4, each with the same square, so that the stack has a height to
    // draw.
    std::vector<SlcFixtures::Layer> layers;
    for (int l = 0; l < 5; ++l)
        layers.push_back({float(l), {SlcFixtures::square(0, 0, 5)}});
    return SlcFixtures::writtenSlc(layers, {{0, 1, 0.004f, 0}}, true);
}

TEST(Thumbnailer, DrawsAPictureOfTheSizeAsked)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        const char *input;
        QByteArray bytes;
        unsigned size;
    };
    // The upper-case name checks that the extension is matched whatever its case, and size 1 is
    // the smallest accepted, as WrongArguments has 0 refused.
    const Case cases[] = {
        {"cube.stl", binaryStl(MeshShapes::cubeFacets(3.0), "\x80"), 128},
        {"CUBE.STL", textStl(MeshShapes::cubeFacets(3.0)), 64},
        {"part.slc", cubeSlc(), 256},
        {"one-pixel.stl", binaryStl(MeshShapes::cubeFacets(3.0), "\x80"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const QString input = folder.filePath(QLatin1String(c.input));
        const QString output = folder.filePath(QLatin1String(c.input) + QStringLiteral(".png"));
        ASSERT_TRUE(writeFile(input, c.bytes));
        const ProgramRun run = runProgram(Thumbnailer, {QStringLiteral("-s"), QString::number(c.size), input, output});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
        const QImage picture(output);
        // Loading a missing or unreadable file gives a null picture, so this also proves that the
        // output was written; the checks below would mean nothing without it.
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(int(c.size), int(c.size)));
        EXPECT_TRUE(picture.hasAlphaChannel());
        // A fully transparent picture would pass the size and alpha checks, so at least one pixel
        // has to be drawn.
        EXPECT_GT(coveredPixels(picture), 0);
        if (c.size == 256) {
            EXPECT_TRUE(saveScreenshot(picture, QStringLiteral("thumbnailer-slc-part")));
        }
    }
}

TEST(Thumbnailer, UnusableContentWritesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case
    {
        const char *name;
        const char *input;
        // Selects how the input is made: above 0, a file of that size with no content written; 0,
        // a file holding the bytes; -1, no file at all.
        std::int64_t sparseSize;
        QByteArray bytes;
    };
    // The 100 bytes of the short file cover a binary STL's 80-byte header and 4-byte count, but
    // leave 16 for a facet that takes 50.
    const Case cases[] = {
        {"text that is no STL", "notes.stl", 0, "these are no facets\n"},
        {"a binary STL too short", "short.stl", 0, QByteArray(100, char(0x80))},
        {"content of 1 GiB", "huge.stl", std::int64_t(1) << 30, {}},
        {"an input that is not there", "missing.slc", -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = folder.filePath(QLatin1String(c.input));
        if (c.sparseSize > 0) {
            // Resizing sets the length without writing data, so on a file system with sparse files
            // the 1 GiB takes hardly any disk space.
            QFile file(input);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(c.sparseSize));
        } else if (c.sparseSize == 0) {
            ASSERT_TRUE(writeFile(input, c.bytes));
        }
        const QString output = folder.filePath(QStringLiteral("out.png"));
        const ProgramRun run = runProgram(Thumbnailer, {QStringLiteral("-s"), QStringLiteral("64"), input, output});
        EXPECT_EQ(run.exitCode, 1) << qPrintable(run.output);
        // The cases share one output name, so a picture left by one would make the later ones fail
        // as well.
        EXPECT_FALSE(QFileInfo::exists(output));
        QFile::remove(input);
    }
}

TEST(Thumbnailer, WrongArguments)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
    };
    // Sizes 0 and 4097 lie just outside the accepted range. The test creates no a.stl, so exit
    // code 2 instead of 1 shows that the arguments are refused before the input matters.
    const Case cases[] = {
        {"none", {}},
        {"no size", {QStringLiteral("-s")}},
        {"size 0", {QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("a.stl"), QStringLiteral("a.png")}},
        {"size past 4096", {QStringLiteral("-s"), QStringLiteral("4097"), QStringLiteral("a.stl"), QStringLiteral("a.png")}},
        {"a size that is no number", {QStringLiteral("-s"), QStringLiteral("big"), QStringLiteral("a.stl"), QStringLiteral("a.png")}},
        {"another option", {QStringLiteral("-x"), QStringLiteral("64"), QStringLiteral("a.stl"), QStringLiteral("a.png")}},
        {"an extension no library serves", {QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("a.obj"), QStringLiteral("a.png")}},
        {"an argument more", {QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("a.stl"), QStringLiteral("a.png"), QStringLiteral("b")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runProgram(Thumbnailer, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(QStringLiteral("velmora-thumbnailer:")));
    }
}

// The keys of a desktop entry file's "[Thumbnailer Entry]" group, as the freedesktop rules
// read them: one "key=value" a line, the value to the line's end (';' included).
std::map<QString, QString> desktopEntryKeys(const QString &path)
{
    QFile file(path);
    std::map<QString, QString> keys;
    // An unreadable file gives an empty map, which the caller notices by the number of keys.
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Every line that starts with '[' sets this anew, so keys of other groups, or ahead of the
    // first group, are left out. The value is cut at the first '=' only: "Exec=a b=c" gives the
    // key "Exec" and the value "a b=c". A key given twice keeps its last value.
    bool inGroup = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Thumbnailer Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys[line.section(QLatin1Char('='), 0, 0).trimmed()] = line.section(QLatin1Char('='), 1).trimmed();
    }
    return keys;
}

// The installed entry and MIME package, as a desktop finds them in its data folders.
TEST(Thumbnailer, EntryAndTypesInAPrivateDataHome)
{
    // The skip leaves the whole test, not just the loop, at the first tool that is missing.
    for (const char *tool : {"update-mime-database", "xdg-mime"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/packages.txt)";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString share = QStringLiteral(VELMORA_SOURCE_DIR "/src/thumbnails/share");
    const QDir data(home.filePath(QStringLiteral("data")));
    ASSERT_TRUE(data.mkpath(QStringLiteral("mime/packages")) && data.mkpath(QStringLiteral("thumbnailers")));
    ASSERT_TRUE(QFile::copy(share + QStringLiteral("/velmora-slc.xml"), data.filePath(QStringLiteral("mime/packages/velmora-slc.xml"))));
    ASSERT_TRUE(QFile::copy(share + QStringLiteral("/velmora.thumbnailer"), data.filePath(QStringLiteral("thumbnailers/velmora.thumbnailer"))));
    // The child programs look for user data in the private folder, and the built thumbnailer's
    // folder comes first in PATH, so that the bare program name in the entry finds this build
    // ahead of an installed one.
    QProcessEnvironment environment = programEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.absolutePath());
    environment.insert(QStringLiteral("PATH"), QFileInfo(Thumbnailer).absolutePath() + QLatin1Char(':')
                                                  + environment.value(QStringLiteral("PATH")));
    // The type queries below read the database this builds from the copied package, so it has to
    // run after the copy and before them.
    ASSERT_EQ(runProgram(QStringLiteral("update-mime-database"), {data.filePath(QStringLiteral("mime"))}, environment).exitCode, 0);

    const QString slc = home.filePath(QStringLiteral("part.slc"));
    const QString stl = home.filePath(QStringLiteral("cube.stl"));
    ASSERT_TRUE(writeFile(slc, cubeSlc()));
    ASSERT_TRUE(writeFile(stl, binaryStl(MeshShapes::cubeFacets(3.0), "\x80")));
    struct Type
    {
        QString file;
        const char *type;
    };
    for (const Type &t : {Type{slc, "application/x-velmora-slc"}, Type{stl, "model/stl"}}) {
        SCOPED_TRACE(t.type);
        const ProgramRun query = runProgram(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), t.file},
                                     environment);
        EXPECT_EQ(query.exitCode, 0);
        EXPECT_EQ(query.output.trimmed(), QLatin1String(t.type));
    }

    // The entry's keys, and its Exec line with %s, %i and %o filled in.
    const std::map<QString, QString> entry = desktopEntryKeys(data.filePath(QStringLiteral("thumbnailers/velmora.thumbnailer")));
    // Exactly three keys, so an added one has to be taken into account here; the lookups with at()
    // would throw for one that is missing.
    ASSERT_EQ(entry.size(), 3u);
    EXPECT_EQ(entry.at(QStringLiteral("TryExec")), QStringLiteral("velmora-thumbnailer"));
    const QStringList types = entry.at(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    EXPECT_EQ(types, (QStringList{QStringLiteral("model/stl"), QStringLiteral("application/sla"),
                                  QStringLiteral("application/x-velmora-stl"), QStringLiteral("application/x-velmora-slc")}));
    // The line is split before the placeholders are filled in, so a path with a space in it stays
    // one argument.
    QStringList command = entry.at(QStringLiteral("Exec")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(command.size(), 5);
    const QString output = home.filePath(QStringLiteral("thumbnail.png"));
    command.replaceInStrings(QStringLiteral("%s"), QStringLiteral("128"));
    command.replaceInStrings(QStringLiteral("%i"), slc);
    command.replaceInStrings(QStringLiteral("%o"), output);
    // Searched in the PATH built above, not in this process's own, which need not hold the
    // thumbnailer's folder. Taking the first word off leaves the four arguments in the command.
    const QString program = QStandardPaths::findExecutable(command.takeFirst(), environment.value(QStringLiteral("PATH")).split(QLatin1Char(':')));
    ASSERT_FALSE(program.isEmpty());
    EXPECT_EQ(runProgram(program, command, environment).exitCode, 0);
    // A missing picture loads as null with size 0 × 0, so this one comparison covers both that it
    // exists and that the 128 put in for %s was obeyed.
    EXPECT_EQ(QImage(output).size(), QSize(128, 128));
}

} // namespace
