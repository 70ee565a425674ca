#pragma once

#include "LengthUnits.h"
#include "MachineDefinition.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Packages built by the tests: zip archives holding the entries given, in that order.
using PackageEntries = std::vector<std::pair<QString, QByteArray>>;

inline bool writePackage(const QString &path, const PackageEntries &entries)
{
    QuaZip archive(path);
    if (!archive.open(QuaZip::mdCreate))
        return false;
    for (const auto &entry : entries) {
        QuaZipFile file(&archive);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo{entry.first}))
            return false;
        file.write(entry.second);
        file.close();
    }
    archive.close();
    return archive.getZipError() == UNZ_OK;
}

// The bytes of the package's entry "machine.xml", or "<missing>".
inline QByteArray machineXmlEntryOf(const QString &path)
{
    QuaZip archive(path);
    if (!archive.open(QuaZip::mdUnzip) || !archive.setCurrentFile(QStringLiteral("machine.xml")))
        return "<missing>";
    QuaZipFile file(&archive);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// A document of the given version with the Basic and Platform sections given.
inline QByteArray machineXml(const QByteArray &version, const QByteArray &basic, const QByteArray &platform,
                             const QByteArray &support = QByteArray())
{
    QByteArray header = version.isNull() ? QByteArray() : "<Version>" + version + "</Version>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Machine><Header>" + header + "</Header><Basic>" + basic
           + "</Basic><Platform>" + platform + "</Platform>" + support + "</Machine>\n";
}

// Reads a document directly, as load does with its entry.
inline bool readDocumentInto(MachineDefinition &definition, const QByteArray &document)
{
    QByteArray bytes = document;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return definition.readMachineXml(buffer);
}

// Millimetres in force and the override off, before and after each test that changes units.
class UnitStateReset
{
public:
    UnitStateReset() { reset(); }
    ~UnitStateReset() { reset(); }
    UnitStateReset(const UnitStateReset &) = delete;
    UnitStateReset &operator=(const UnitStateReset &) = delete;

private:
    static void reset()
    {
        setUnitOverrideEnabled(false);
        setOverrideUnit(true);
        setUnit(true);
    }
};
