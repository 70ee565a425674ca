#pragma once

#include <QString>
#include <QStringList>

// A per-user file association for one extension, in the desktop's form: a MIME type
// application/x-velmora-<extension> matching *.<extension>, kept in
// $XDG_DATA_HOME/mime/packages/velmora-<extension>.xml, and a desktop entry
// $XDG_DATA_HOME/applications/<progId lower-cased>.desktop that opens it and is made the
// type's default. Each file is written whole to a temporary and renamed over the old one;
// the desktop's tools then rebuild their databases.
//
// What is left out is skipped: no extension, nothing of it; no ProgID, the type without an
// entry; no open command, no entry. The extension and the ProgID become file names, so they
// may hold only letters, digits and "+-_" (the ProgID "." as well, not leading): anything
// else fails the step.
class RegisterFileType
{
public:
    virtual ~RegisterFileType() = default;

    // The steps in order; true only when every one succeeded, its tools included.
    virtual bool registerAll();
    virtual bool registerExtension();
    virtual bool registerProgId();
    // Hooks for further steps; nothing here.
    virtual bool extraStep1() { return true; }
    virtual bool extraStep2() { return true; }

    // The extension without its dot.
    void setExtension(const QString &extension) { m_extension = extension; }
    // The desktop entry's Exec line, quoted as the Desktop Entry rules ask.
    void setOpenCommand(const QString &command) { m_openCommand = command; }
    void setProgId(const QString &progId) { m_progId = progId; }
    // The entry's Name and the type's comment; without one the entry is named by the ProgID.
    void setDescription(const QString &description) { m_description = description; }
    // An icon name or an image path.
    void setDefaultIcon(const QString &icon) { m_defaultIcon = icon; }
    // Kept with the record, never written.
    void setSecondCommand(const QString &command) { m_secondCommand = command; }

    QString extension() const { return m_extension; }
    QString openCommand() const { return m_openCommand; }
    QString progId() const { return m_progId; }
    QString description() const { return m_description; }
    QString defaultIcon() const { return m_defaultIcon; }
    QString secondCommand() const { return m_secondCommand; }

    QString mimeType() const;
    QString mimePackagePath() const;
    QString desktopEntryPath() const;

    // Writes text to path through a temporary in the same folder, renamed over any old file;
    // the folder is made when missing. False for an empty path or null text, or when writing
    // fails.
    static bool writeRecordFile(const QString &path, const QString &text);

    // $XDG_DATA_HOME when it names an absolute folder, else ~/.local/share.
    static QString userDataHome();

protected:
    // Runs a tool with its arguments, no shell between; true when it ran and ended with 0.
    virtual bool runTool(const QString &program, const QStringList &arguments);

private:
    QString mimePackageText() const;
    QString desktopEntryText() const;

    QString m_extension;
    QString m_openCommand;
    QString m_progId;
    QString m_description;
    QString m_defaultIcon;
    QString m_secondCommand;
};

// The program's own path, from /proc/self/exe.
QString currentProgramPath();

// The Exec value that opens a file with the program: the path quoted as the Desktop Entry
// rules ask, then the file, as in "/opt/my apps/velmora" %f.
QString desktopOpenCommand(const QString &programPath);

// Fills the record for project files (".vmp", ProgID "Velmora.Document") that opens them
// with the given program. Always true.
bool prepareFileTypeRegistration(RegisterFileType &record, const QString &programPath);
// Start-up's form: prepares the record for this program and discards it; nothing is
// registered.
bool prepareFileTypeRegistration();
