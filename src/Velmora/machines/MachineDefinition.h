#pragma once

#include "SupportParameterSet.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QIODevice;
class QuaZip;
class QXmlStreamReader;

// The unit in which a printer's user sees and types lengths.
enum MeasurementUnit : int32_t { MeasurementUnitMillimetre = 0, MeasurementUnitInch = 1 };

// One row of the maker's printer models: ids 3 and 4 are second variants of 1 and 2.
struct BuiltInModel
{
    uint8_t id;
    const char *familyModelName;
};

// One resin printer: its name, model, unit, material, build platform, layer image and the
// default support parameters for parts printed on it. A value class; each definition lives
// in a package file of its own, a zip archive whose only entry is the document "machine.xml".
// Platform sizes are always millimetres; the unit only chooses what the user sees.
class MachineDefinition
{
public:
    MachineDefinition();

    // Reads the package at path. True when it was read and accepted; errorCode (when given)
    // is 0 then, 2 when its document is older than version 5.0 and 1 for any other failure.
    // A refused package changes nothing but packagePath and name (emptied); an accepted one
    // rewrites the fields its document names and hands its unit to the program's preferred
    // unit (setsProgramUnit) or to the override unit.
    bool load(const QString &path, bool setsProgramUnit, int *errorCode = nullptr);
    // Writes the package as name + ".vpl" in the folder of packagePath. What stood at the
    // target stays until the new package is complete; with removeOld the package at the
    // previous path is deleted afterwards unless it is the same file.
    bool save(bool removeOld);

    // Writes the entry "machine.xml" into an archive open for writing.
    bool writeMachineXml(QuaZip &archive) const;
    // The document as writeMachineXml stores it.
    QByteArray machineXmlDocument() const;
    // Reads a document (at most 4 MiB of it) into this definition. False on an XML error, a
    // DOCTYPE, a root other than Machine, too deep a nesting or a section it does not know;
    // the fields read before such a failure keep their values (load reads into a copy).
    bool readMachineXml(QIODevice &entry, QString *fault = nullptr);
    // Hands the definition's unit to the unit state in force: the preferred unit when
    // setsProgramUnit, else the override unit.
    void handOverUnit(bool setsProgramUnit) const;

    const QString &packagePath() const { return m_packagePath; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &model() const { return m_model; }
    void setModel(const QString &model) { m_model = model; }
    bool isModel(const QString &model) const;
    int32_t measurementUnit() const { return m_measurementUnit; }
    void setMeasurementUnit(int32_t unit) { m_measurementUnit = unit; }
    bool isMeasurementUnit(int32_t unit) const { return m_measurementUnit == unit; }
    const QString &materialName() const { return m_materialName; }
    uint32_t materialThickness() const { return m_materialThickness; }
    const QString &versionText() const { return m_versionText; }
    SupportParameterSet &supportParameters() { return m_supportParameters; }
    const SupportParameterSet &supportParameters() const { return m_supportParameters; }

    // With toDisplayUnit the sizes come in the unit in force, else in millimetres.
    void platformSize(float &width, float &depth, float &height, bool toDisplayUnit) const;
    void platformSizeF(float size[3], bool toDisplayUnit) const;
    void platformSizeD(double &width, double &depth, double &height, bool toDisplayUnit) const;
    void platformSizeD(double size[3], bool toDisplayUnit) const;
    // With fromDisplayUnit the sizes are taken in the unit in force, else in millimetres.
    void setPlatformSize(float width, float depth, float height, bool fromDisplayUnit);
    QPair<float, float> imageSize() const { return {m_imageWidth, m_imageHeight}; }
    void imageSizeF(float &width, float &height) const;
    void setImageSize(const QPair<float, float> &size);
    // The millimetre sizes, the image sizes truncated (and saturated) to integers and the
    // pixels per millimetre along X and Y: 0 where the width or depth is not positive and
    // finite.
    void platformGeometry(float &width, float &depth, float &height, int &imageWidth, int &imageHeight,
                          float &pixelsPerMmX, float &pixelsPerMmY) const;

    // The path the package would have under the current name, or a null text when the
    // package's file name already carries it (ignoring case).
    QString pathForName() const;

    static bool isReservedModel(const QString &model);
    static const QStringList &reservedModelNames();
    static const std::array<BuiltInModel, 4> &builtInModelTable();

private:
    void readHeader(QXmlStreamReader &reader);
    void readBasic(QXmlStreamReader &reader);
    void readPlatform(QXmlStreamReader &reader);
    bool readMachineXmlSections(QXmlStreamReader &reader);

    float m_platformWidth = 55;
    float m_platformDepth = 36;
    float m_platformHeight = 100;
    float m_imageWidth = 1280;
    float m_imageHeight = 800;
    SupportParameterSet m_supportParameters;
    QString m_packagePath;
    QString m_name;
    QString m_model;
    int32_t m_measurementUnit = MeasurementUnitMillimetre;
    QString m_materialName;
    uint32_t m_materialThickness = 0;
    QString m_versionText;
};
