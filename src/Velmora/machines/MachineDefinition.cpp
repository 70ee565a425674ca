/*
 * Turns a printer definition into a zip package around one XML document and back. On load,
 * readMachinePackage walks the entries, readMachineXml checks size and shape in a first pass over
 * the bytes, and a second pass sends each section to its own reader; all of this fills a copy that
 * replaces the object only on outcome 0. save goes the other way, from machineXmlDocument through
 * writeMachineXml into memory and then to disk. Platform lengths stay in millimetres inside and
 * are converted only in the size getters and setter.
 */
#include "MachineDefinition.h"

#include "LengthUnits.h"
#include "MachineXmlSection.h"
#include "StringUtils.h"
#include "SupportParameterXml.h"
#include "VLOG.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <cmath>
#include <limits>

namespace {

const char *const machineXmlEntryName = "machine.xml";
const char *const machinePackageExtension = ".vpl";
// A package comes from anywhere: bounds on what a load reads of it.
constexpr int maxMachinePackageEntries = 64;
// 4,194,304 bytes, tested twice: against the sizes the archive states and against the bytes really
// read.
constexpr qint64 maxMachineXmlBytes = 4 * 1024 * 1024;
constexpr int maxMachineXmlDepth = 32;

// The folder part of a path, its trailing separator included (empty for a bare file name).
QString folderPartOfPath(const QString &path)
{
    // lastIndexOf gives -1 for a missing separator, so the later of the two kinds wins and a bare
    // name yields left(0). For a/b\c.vpl the positions are 1 and 3, and the folder is the first
    // four characters, a/b\.
    const int separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(separator + 1);
}

QString fileNamePartOfPath(const QString &path)
{
    return path.mid(folderPartOfPath(path).size());
}

// The document must be well-formed, have the root Machine and stay shallow; a DOCTYPE is
// refused, so no entity is ever declared or expanded.
bool machineXmlShapeIsSound(const QByteArray &bytes, QString &fault)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // A DOCTYPE comes before the root element, so the check stops here before any content that
        // could refer to an entity.
        case QXmlStreamReader::DTD:
            fault = QStringLiteral("it holds a DOCTYPE");
            return false;
        case QXmlStreamReader::StartElement:
            if (!rootSeen && reader.name() != QLatin1String("Machine")) {
                fault = QStringLiteral("its root is not Machine");
                return false;
            }
            rootSeen = true;
            // The root counts as level 1: 32 nested elements pass and the 33rd is refused.
            if (++depth > maxMachineXmlDepth) {
                fault = QStringLiteral("it nests deeper than %1 levels").arg(maxMachineXmlDepth);
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // An XML error also ends the loop above, so only this test tells a broken document from one
    // read to its end.
    if (reader.hasError()) {
        fault = QStringLiteral("it is not well-formed: %1").arg(reader.errorString());
        return false;
    }
    return true;
}

// Accepted from major version 5 on; anything but exactly two dotted parts counts as 0.
bool machineXmlVersionIsAccepted(const QString &versionText)
{
    // "5.0" gives two parts and passes on its first; "5" and "5.0.1" fail on the number of parts.
    // The second part is not looked at.
    const QStringList parts = versionText.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return false;
    return parseNumber(parts.first().toStdString()) >= 5;
}

// Image sizes are floats read from a document; as pixel counts they truncate toward zero and
// saturate rather than overflow.
int truncatedPixelCount(float size)
{
    // Tested first because every comparison with NaN below is false, and the value would reach the
    // cast, which is undefined for it.
    if (std::isnan(size))
        return 0;
    // The largest int, 2147483647, has no exact float and rounds up to 2147483648, which no longer
    // fits an int; hence >= and not >.
    if (size >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (size <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(size);
}

float pixelsPerMillimetre(int pixels, float millimetres)
{
    // Written as a negated > so that NaN is caught too; a test for <= 0 would let it through.
    if (!(millimetres > 0) || !std::isfinite(millimetres))
        return 0;
    return float(pixels) / millimetres;
}

// Reads the package's entries into candidate: 0 accepted, 2 a refused version, 1 any other
// failure, with fault naming it.
int readMachinePackage(MachineDefinition &candidate, const QString &path, QString &fault)
{
    if (!QFileInfo(path).isFile()) {
        fault = QStringLiteral("it is not a file");
        return 1;
    }
    QuaZip archive(path);
    if (!archive.open(QuaZip::mdUnzip)) {
        fault = QStringLiteral("it cannot be opened as a zip archive (error %1)").arg(archive.getZipError());
        return 1;
    }
    if (archive.getEntriesCount() > maxMachinePackageEntries) {
        fault = QStringLiteral("it holds more than %1 entries").arg(maxMachinePackageEntries);
        return 1;
    }
    int outcome = 1;
    fault = QStringLiteral("it holds no machine.xml");
    // Every entry that opens sets the outcome anew, so the last of them decides: machine.xml
    // followed by another file ends in 1. An entry that cannot be opened is logged and leaves the
    // outcome as it was, and an archive without entries keeps the starting 1.
    for (bool more = archive.goToFirstFile(); more; more = archive.goToNextFile()) {
        QuaZipFileInfo64 info;
        archive.getCurrentFileInfo(&info);
        QuaZipFile entry(&archive);
        if (!entry.open(QIODevice::ReadOnly)) {
            VLOG_AT(VLOG::Warn) << "Machine package" << path << "entry cannot be opened:"
                                << QString::number(entry.getZipError());
            continue;
        }
        if (info.name != QLatin1String(machineXmlEntryName)) {
            outcome = 1;
            fault = QStringLiteral("its last entry is not machine.xml");
            continue;
        }
        // These are the sizes the archive states, tested before any content is unpacked;
        // readMachineXml bounds the actual read itself, since the stated figures need not match
        // it.
        if (info.uncompressedSize > quint64(maxMachineXmlBytes) || info.compressedSize > quint64(maxMachineXmlBytes)) {
            fault = QStringLiteral("its machine.xml is larger than %1 bytes").arg(maxMachineXmlBytes);
            return 1;
        }
        QString documentFault;
        if (!candidate.readMachineXml(entry, &documentFault)) {
            fault = QStringLiteral("its machine.xml does not read: %1").arg(documentFault);
            return 1;
        }
        // The version is known only after the whole document was read, so an old document that
        // fails to read reports 1 and not 2.
        outcome = machineXmlVersionIsAccepted(candidate.versionText()) ? 0 : 2;
        fault = QStringLiteral("its machine.xml has the version \"%1\", older than 5.0").arg(candidate.versionText());
    }
    return outcome;
}

} // namespace

MachineDefinition::MachineDefinition() = default;

bool MachineDefinition::load(const QString &path, bool setsProgramUnit, int *errorCode)
{
    // Set before the copy is taken, so the path holds on both outcomes: the assignment further
    // down carries it back, and a refusal leaves it in place.
    m_packagePath = path;
    MachineDefinition candidate(*this);
    QString fault;
    const int code = readMachinePackage(candidate, path, fault);
    if (errorCode)
        *errorCode = code;
    if (code != 0) {
        VLOG_AT(VLOG::Warn) << "Machine package" << path << "refused:" << fault;
        m_name.clear();
        return false;
    }
    *this = candidate;
    // The name ends at the first dot: a/Lab.v2.vpl gives Lab, and pathForName then answers
    // a/Lab.vpl. The unit is handed over after the assignment because handOverUnit reads this
    // object's field, not the copy's.
    m_name = fileNamePartOfPath(path).section(QLatin1Char('.'), 0, 0);
    handOverUnit(setsProgramUnit);
    return true;
}

bool MachineDefinition::save(bool removeOld)
{
    // A refused load empties the name, so saving after one returns false until setName gives a new
    // one.
    if (m_packagePath.isEmpty() || m_name.isEmpty())
        return false;
    const QString target = folderPartOfPath(m_packagePath) + m_name + QLatin1String(machinePackageExtension);

    // The archive is built in memory and written beside the target, which it replaces only
    // once it is complete: a failed save leaves the old package as it was.
    QByteArray archiveBytes;
    QBuffer buffer(&archiveBytes);
    QuaZip archive(&buffer);
    if (!archive.open(QuaZip::mdCreate)) {
        VLOG_AT(VLOG::Warn) << "Machine package" << target << "cannot be created";
        return false;
    }
    const bool written = writeMachineXml(archive);
    // Closing writes the zip's central directory; before it the buffer is no complete archive, and
    // its own failure shows up only in the error read afterwards.
    archive.close();
    if (!written || archive.getZipError() != UNZ_OK)
        return false;

    QSaveFile file(target);
    // The steps run left to right and stop at the first failure, so a short write never reaches
    // commit; QSaveFile drops uncommitted data when it is destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(archiveBytes) != archiveBytes.size() || !file.commit()) {
        VLOG_AT(VLOG::Warn) << "Machine package" << target << "cannot be written:" << file.errorString();
        return false;
    }
    const QFileInfo previous(m_packagePath);
    // QFileInfo compares the files and not the spelling of their paths. Without that test, saving
    // under an unchanged name would delete the package just written.
    if (removeOld && previous.exists() && previous != QFileInfo(target))
        QFile::remove(m_packagePath);
    // Changed only after a successful commit, so after a failed save the definition still points
    // at its earlier package.
    m_packagePath = target;
    return true;
}

QByteArray MachineDefinition::machineXmlDocument() const
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Machine"));
    writer.writeStartElement(QStringLiteral("Header"));
    // Fixed at the version this layout stands for, whatever m_versionText was read from; saving
    // does not change that field.
    writer.writeTextElement(QStringLiteral("Version"), QStringLiteral("5.0"));
    writer.writeTextElement(QStringLiteral("Extension"), QLatin1String(machinePackageExtension));
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("Basic"));
    writer.writeTextElement(QStringLiteral("Model"), m_model);
    // setMeasurementUnit takes any number, and everything but millimetre is written as INCH: a
    // unit of 7 comes back from the file as 1.
    writer.writeTextElement(QStringLiteral("MeasurementUnit"),
                            m_measurementUnit == MeasurementUnitMillimetre ? QStringLiteral("MM") : QStringLiteral("INCH"));
    writer.writeStartElement(QStringLiteral("Material"));
    writer.writeAttribute(QStringLiteral("Name"), m_materialName);
    writer.writeAttribute(QStringLiteral("Thickness"), uintToString(m_materialThickness));
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("Platform"));
    writer.writeTextElement(QStringLiteral("Width"), floatToString(m_platformWidth));
    writer.writeTextElement(QStringLiteral("Depth"), floatToString(m_platformDepth));
    writer.writeTextElement(QStringLiteral("Height"), floatToString(m_platformHeight));
    writer.writeTextElement(QStringLiteral("ImageWidth"), floatToString(m_imageWidth));
    writer.writeTextElement(QStringLiteral("ImageHeight"), floatToString(m_imageHeight));
    writer.writeEndElement();
    writeSupportParameterSet(writer, m_supportParameters);
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

bool MachineDefinition::writeMachineXml(QuaZip &archive) const
{
    QuaZipFile entry(&archive);
    const QuaZipNewInfo info{QString::fromLatin1(machineXmlEntryName)};
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION)) {
        VLOG_AT(VLOG::Warn) << "machine.xml cannot be opened for writing:"
                            << QString::number(entry.getZipError());
        return false;
    }
    const QByteArray bytes = machineXmlDocument();
    // A write that takes fewer bytes than the document holds counts as failed. The entry is closed
    // before its error is read, because closing flushes the compressed data and can fail as well.
    const bool written = entry.write(bytes) == bytes.size();
    entry.close();
    return written && entry.getZipError() == ZIP_OK;
}

bool MachineDefinition::readMachineXml(QIODevice &entry, QString *fault)
{
    QString ignoredFault;
    QString &reason = fault ? *fault : ignoredFault;
    if (!entry.isOpen()) {
        reason = QStringLiteral("it is not open");
        return false;
    }
    // One byte more than allowed is asked for, which tells a document of exactly 4,194,304 bytes,
    // accepted, from a longer one without reading the rest.
    const QByteArray bytes = entry.read(maxMachineXmlBytes + 1);
    if (bytes.size() > maxMachineXmlBytes) {
        reason = QStringLiteral("it is larger than %1 bytes").arg(maxMachineXmlBytes);
        return false;
    }
    if (!machineXmlShapeIsSound(bytes, reason))
        return false;
    // The shape check has used up its own reader, so the sections are read by a fresh one over the
    // same bytes.
    QXmlStreamReader reader(bytes);
    reader.readNext();
    if (!readMachineXmlSections(reader)) {
        reason = QStringLiteral("it holds an element that is no section of Machine");
        return false;
    }
    // Well-formed XML can still fail here: readElementText raises an error when it meets a child
    // element, for instance inside Model, and the shape check does not look for that.
    if (reader.hasError()) {
        reason = reader.errorString();
        return false;
    }
    return true;
}

bool MachineDefinition::readMachineXmlSections(QXmlStreamReader &reader)
{
    // Only Machine and tokens that start no element are stepped over here. A section reader has to
    // move past its own start tag, or the loop would meet the same section again. Sections may
    // come in any order, and an unknown one returns false without raising a reader error, so
    // readMachineXml can name that case separately.
    while (!reader.atEnd()) {
        if (!reader.isStartElement()) {
            reader.readNext();
            continue;
        }
        const QStringRef name = reader.name();
        if (name == QLatin1String("Machine"))
            reader.readNext();
        else if (name == QLatin1String("Header"))
            readHeader(reader);
        else if (name == QLatin1String("Basic"))
            readBasic(reader);
        else if (name == QLatin1String("Platform"))
            readPlatform(reader);
        else if (name == QLatin1String("Support"))
            readSupportParameterSet(reader, m_supportParameters);
        else
            return false;
    }
    return true;
}

void MachineDefinition::handOverUnit(bool setsProgramUnit) const
{
    const bool millimetres = m_measurementUnit == MeasurementUnitMillimetre;
    if (setsProgramUnit)
        setUnit(millimetres);
    else
        setOverrideUnit(millimetres);
}

void MachineDefinition::readHeader(QXmlStreamReader &reader)
{
    // FileId and Extension are read and dropped: reading their text takes the reader to the end of
    // the element. Version is only stored here and judged later by readMachinePackage.
    readMachineXmlSection(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Version"))
            m_versionText = reader.readElementText();
        else if (name == QLatin1String("FileId") || name == QLatin1String("Extension"))
            reader.readElementText();
    });
}

void MachineDefinition::readBasic(QXmlStreamReader &reader)
{
    readMachineXmlSection(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Model")) {
            m_model = reader.readElementText();
        } else if (name == QLatin1String("MeasurementUnit")) {
            // Only the exact text MM in capitals means millimetres; any other text, an empty one
            // included, counts as inch.
            m_measurementUnit = reader.readElementText() == QLatin1String("MM") ? MeasurementUnitMillimetre
                                                                                 : MeasurementUnitInch;
        } else if (name == QLatin1String("Material")) {
            // Fetched while the reader still stands on the start tag, where the attributes belong.
            // A Material without Thickness sets 0 instead of keeping the earlier value, and one
            // without Name empties the name.
            const QXmlStreamAttributes attributes = reader.attributes();
            m_materialName = attributes.value(QLatin1String("Name")).toString();
            if (attributes.hasAttribute(QLatin1String("Thickness")))
                stringToUInt(attributes.value(QLatin1String("Thickness")).toString(), m_materialThickness);
            else
                m_materialThickness = 0;
        }
    });
}

void MachineDefinition::readPlatform(QXmlStreamReader &reader)
{
    readMachineXmlSection(reader, [&](const QStringRef &name) {
        // Stays null for a name that is no size, whose text is then not read here. A size the
        // document leaves out keeps its present value, so a new definition without Width stays at
        // 55.
        float *field = nullptr;
        if (name == QLatin1String("Width"))
            field = &m_platformWidth;
        else if (name == QLatin1String("Depth"))
            field = &m_platformDepth;
        else if (name == QLatin1String("Height"))
            field = &m_platformHeight;
        else if (name == QLatin1String("ImageWidth"))
            field = &m_imageWidth;
        else if (name == QLatin1String("ImageHeight"))
            field = &m_imageHeight;
        if (field)
            stringToFloat(reader.readElementText(), *field);
    });
}

bool MachineDefinition::isModel(const QString &model) const
{
    return QString::compare(model, m_model, Qt::CaseInsensitive) == 0;
}

void MachineDefinition::platformSize(float &width, float &depth, float &height, bool toDisplayUnit) const
{
    width = toDisplayUnitF(m_platformWidth, toDisplayUnit, 1);
    depth = toDisplayUnitF(m_platformDepth, toDisplayUnit, 1);
    height = toDisplayUnitF(m_platformHeight, toDisplayUnit, 1);
}

void MachineDefinition::platformSizeF(float size[3], bool toDisplayUnit) const
{
    platformSize(size[0], size[1], size[2], toDisplayUnit);
}

void MachineDefinition::platformSizeD(double &width, double &depth, double &height, bool toDisplayUnit) const
{
    // The sizes pass through float, so the doubles carry float precision: a stored depth of 36.1
    // comes out in millimetres as about 36.0999985.
    float size[3];
    platformSizeF(size, toDisplayUnit);
    width = size[0];
    depth = size[1];
    height = size[2];
}

void MachineDefinition::platformSizeD(double size[3], bool toDisplayUnit) const
{
    platformSizeD(size[0], size[1], size[2], toDisplayUnit);
}

void MachineDefinition::setPlatformSize(float width, float depth, float height, bool fromDisplayUnit)
{
    m_platformWidth = fromDisplayUnitF(width, fromDisplayUnit, 1);
    m_platformDepth = fromDisplayUnitF(depth, fromDisplayUnit, 1);
    m_platformHeight = fromDisplayUnitF(height, fromDisplayUnit, 1);
}

void MachineDefinition::imageSizeF(float &width, float &height) const
{
    width = m_imageWidth;
    height = m_imageHeight;
}

void MachineDefinition::setImageSize(const QPair<float, float> &size)
{
    m_imageWidth = size.first;
    m_imageHeight = size.second;
}

void MachineDefinition::platformGeometry(float &width, float &depth, float &height, int &imageWidth,
                                         int &imageHeight, float &pixelsPerMmX, float &pixelsPerMmY) const
{
    // Asks for millimetres whatever unit is in force, since the densities below divide by the
    // stored millimetre sizes.
    platformSize(width, depth, height, false);
    imageWidth = truncatedPixelCount(m_imageWidth);
    imageHeight = truncatedPixelCount(m_imageHeight);
    // Uses the truncated count, so 1279.9 divides as 1279. The default platform gives 1280 / 55,
    // about 23.27, along X and 800 / 36, about 22.22, along Y.
    pixelsPerMmX = pixelsPerMillimetre(imageWidth, m_platformWidth);
    pixelsPerMmY = pixelsPerMillimetre(imageHeight, m_platformDepth);
}

QString MachineDefinition::pathForName() const
{
    const QString fileName = m_name + QLatin1String(machinePackageExtension);
    // With the package a/Lab.vpl, the name lab gives a null text, as only the case differs, while
    // Bench gives a/Bench.vpl.
    if (QString::compare(fileNamePartOfPath(m_packagePath), fileName, Qt::CaseInsensitive) == 0)
        return QString();
    return folderPartOfPath(m_packagePath) + fileName;
}

bool MachineDefinition::isReservedModel(const QString &model)
{
    if (model.isEmpty())
        return false;
    // Whole names are compared: "corvane plus" is reserved, "Corvane Plus 2" is not.
    for (const QString &reserved : reservedModelNames())
        if (QString::compare(model, reserved, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const QStringList &MachineDefinition::reservedModelNames()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QStringList names = {QStringLiteral("Corvane Lite"), QStringLiteral("Corvane Plus"),
                                      QStringLiteral("Corvane Lite Halo"), QStringLiteral("Corvane Plus Halo")};
    return names;
}

const std::array<BuiltInModel, 4> &MachineDefinition::builtInModelTable()
{
    // Id n stands at index n - 1. The family names repeat for ids 3 and 4 and leave out the Halo
    // names, which appear only among the reserved ones.
    static const std::array<BuiltInModel, 4> table = {
        {{1, "Corvane Lite"}, {2, "Corvane Plus"}, {3, "Corvane Lite"}, {4, "Corvane Plus"}}};
    return table;
}
