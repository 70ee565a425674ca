/*
 * Writes a per-user MIME package and desktop entry, then has the desktop's command-line tools take
 * them in. The setters only fill the record; the register steps build each text in memory, write
 * it through writeRecordFile and call runTool, stopping at the first failure within a step. The
 * MIME type string ties the two files together: the package declares it, the entry lists it, and
 * xdg-mime makes the entry its default. The type should therefore be registered before the ProgID,
 * as registerAll does.
 */
#include "RegisterFileType.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

// Limits the wait for a started tool to finish, one minute; the wait for it to start is separate.
constexpr int ToolTimeoutMs = 60000;

bool isSafeExtension(const QString &extension)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_+-]+$"));
    return pattern.match(extension).hasMatch();
}

bool isSafeProgId(const QString &progId)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_+-][A-Za-z0-9._+-]*$"));
    return pattern.match(progId).hasMatch() && !progId.contains(QLatin1String(".."));
}

// The string escapes of a desktop entry value: a value stays on its line.
QString desktopString(QString text)
{
    // Backslashes go first: done later, this would double the ones that the following replacements
    // add, and a line break would end as \\n instead of \n.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return text;
}

// One quoted argument of an Exec line: inside the quotes ", `, $ and \ take a backslash, and
// a literal % is written twice, as field codes start with it.
QString quotedExecArgument(const QString &argument)
{
    // For example /opt/50% $x becomes "/opt/50%% \$x", quotes included.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString RegisterFileType::userDataHome()
{
    // A relative XDG_DATA_HOME is ignored just like an unset one, so the record files never land
    // relative to the working directory.
    const QString configured = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QLatin1String("/.local/share");
}

QString RegisterFileType::mimeType() const
{
    return QStringLiteral("application/x-velmora-%1").arg(m_extension.toLower());
}

QString RegisterFileType::mimePackagePath() const
{
    return QStringLiteral("%1/mime/packages/velmora-%2.xml").arg(userDataHome(), m_extension.toLower());
}

QString RegisterFileType::desktopEntryPath() const
{
    return QStringLiteral("%1/applications/%2.desktop").arg(userDataHome(), m_progId.toLower());
}

bool RegisterFileType::registerAll()
{
    // Every step runs, so that one failing leaves the others done.
    bool succeeded = registerExtension();
    // The call stands left of && on purpose: with succeeded first, an earlier failure would
    // short-circuit and skip this step.
    succeeded = registerProgId() && succeeded;
    succeeded = extraStep1() && succeeded;
    succeeded = extraStep2() && succeeded;
    return succeeded;
}

bool RegisterFileType::registerExtension()
{
    if (m_extension.isEmpty())
        return true;
    if (!isSafeExtension(m_extension))
        return false;
    if (!writeRecordFile(mimePackagePath(), mimePackageText()))
        return false;
    // Run after the write, since the tool builds its database from the package files it finds
    // under this folder.
    return runTool(QStringLiteral("update-mime-database"), {userDataHome() + QLatin1String("/mime")});
}

bool RegisterFileType::registerProgId()
{
    if (m_progId.isEmpty() || m_openCommand.isEmpty())
        return true;
    // The extension is checked here too, because the entry's MimeType line is built from it even
    // when registerExtension was not called.
    if (!isSafeProgId(m_progId) || (!m_extension.isEmpty() && !isSafeExtension(m_extension)))
        return false;
    if (!writeRecordFile(desktopEntryPath(), desktopEntryText()))
        return false;
    if (!runTool(QStringLiteral("update-desktop-database"), {userDataHome() + QLatin1String("/applications")}))
        return false;
    // Without an extension there is no MIME type to become the default for, so the entry alone
    // completes the step.
    if (m_extension.isEmpty())
        return true;
    // xdg-mime wants the entry's file name, not its full path.
    return runTool(QStringLiteral("xdg-mime"),
                   {QStringLiteral("default"), QFileInfo(desktopEntryPath()).fileName(), mimeType()});
}

QString RegisterFileType::mimePackageText() const
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Must precede the mime-info element: a default namespace written before a start element is
    // declared on that element.
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), mimeType());
    if (!m_description.isEmpty())
        xml.writeTextElement(QStringLiteral("comment"), m_description);
    xml.writeEmptyElement(QStringLiteral("glob"));
    // The pattern keeps the extension's case while the type and file names are lower-cased: "VMP"
    // gives the type application/x-velmora-vmp with the glob *.VMP.
    xml.writeAttribute(QStringLiteral("pattern"), QLatin1String("*.") + m_extension);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

QString RegisterFileType::desktopEntryText() const
{
    QStringList lines;
    lines << QStringLiteral("[Desktop Entry]") << QStringLiteral("Type=Application")
          << QLatin1String("Name=") + desktopString(m_description.isEmpty() ? m_progId : m_description);
    if (!m_defaultIcon.isEmpty())
        lines << QLatin1String("Icon=") + desktopString(m_defaultIcon);
    // A second layer of escaping on top of the Exec quoting: a dollar sign in the path is \$ in
    // the command and \\$ in the file. Reading the entry undoes the two layers in turn.
    lines << QLatin1String("Exec=") + desktopString(m_openCommand);
    if (!m_extension.isEmpty())
        lines << QLatin1String("MimeType=") + mimeType() + QLatin1Char(';');
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool RegisterFileType::writeRecordFile(const QString &path, const QString &text)
{
    // Only a null text is refused; an empty one that is not null writes an empty file.
    if (path.isEmpty() || text.isNull())
        return false;
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A short count or -1 both differ from the size; cancelling keeps the old file as it was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool RegisterFileType::runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    // The tool's error output reaches the program's own, while its normal output is discarded.
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForStarted())
        return false;
    if (!tool.waitForFinished(ToolTimeoutMs)) {
        // After the kill, the second wait lets the process end before the QProcess is destroyed.
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QString currentProgramPath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString desktopOpenCommand(const QString &programPath)
{
    // The field code stays outside the quotes and is added after quoting, or its percent sign
    // would be doubled and no file passed.
    return quotedExecArgument(programPath) + QLatin1String(" %f");
}

bool prepareFileTypeRegistration(RegisterFileType &record, const QString &programPath)
{
    const QString openCommand = desktopOpenCommand(programPath);
    record.setExtension(QCoreApplication::translate("RegisterFileType", "vmp"));
    record.setOpenCommand(openCommand);
    // Both commands get the same text, but only the open command reaches the desktop entry.
    record.setSecondCommand(openCommand);
    record.setProgId(QCoreApplication::translate("RegisterFileType", "Velmora.Document"));
    record.setDefaultIcon(QStringLiteral("velmora"));
    return true;
}

bool prepareFileTypeRegistration()
{
    RegisterFileType record;
    return prepareFileTypeRegistration(record, currentProgramPath());
}
