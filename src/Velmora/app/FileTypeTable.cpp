/*
 * Answers for the known file types out of one constant table, addressed by row number. The text
 * readers share a bounds-checked lookup that gives a null pointer outside the table, which they
 * turn into an empty string. The row constants in the header are plain positions, so the order of
 * the table and of those constants must change together.
 */
#include "FileTypeTable.h"

#include <QCoreApplication>

#include <array>

namespace {

struct FileType
{
    const char *extension;
    const char *description;
};

// Texts only: they are translated when read, once a translator may be installed.
constexpr std::array<FileType, 17> FileTypes = {{
    {".stl", QT_TRANSLATE_NOOP("FileTypeTable", "STL-STereoLithography Files")},
    {".ply", QT_TRANSLATE_NOOP("FileTypeTable", "PLY-Stanford Polygon Files")},
    {".slc", QT_TRANSLATE_NOOP("FileTypeTable", "SLC-3DSystems Layer Contour Files")},
    {".vstl", QT_TRANSLATE_NOOP("FileTypeTable", "VSTL Files")},
    {".vmp", QT_TRANSLATE_NOOP("FileTypeTable", "VMP Files")},
    {".vmpx", QT_TRANSLATE_NOOP("FileTypeTable", "Velmora Project Files")},
    {".vinf", QT_TRANSLATE_NOOP("FileTypeTable", "Tessavo Information Files")},
    {".vpl", QT_TRANSLATE_NOOP("FileTypeTable", "Tessavo Printer Library Files")},
    {".vml", QT_TRANSLATE_NOOP("FileTypeTable", "Tessavo Material Library Files")},
    {".log", QT_TRANSLATE_NOOP("FileTypeTable", "Log Files")},
    {".qm", QT_TRANSLATE_NOOP("FileTypeTable", "Language Files")},
    {".png", QT_TRANSLATE_NOOP("FileTypeTable", "Object Preview Files")},
    {".png", QT_TRANSLATE_NOOP("FileTypeTable", "PNG Files")},
    {".bmp", QT_TRANSLATE_NOOP("FileTypeTable", "BMP Files")},
    {".xml", QT_TRANSLATE_NOOP("FileTypeTable", "XML Files")},
    {".zip", QT_TRANSLATE_NOOP("FileTypeTable", "ZIP Files")},
    {".rar", QT_TRANSLATE_NOOP("FileTypeTable", "RAR Files")},
}};

const FileType *fileTypeAt(int row)
{
    // Tested while still signed: a negative row cast to size_t would turn into a huge index.
    if (row < 0 || row >= static_cast<int>(FileTypes.size()))
        return nullptr;
    return &FileTypes[static_cast<std::size_t>(row)];
}

} // namespace

int fileTypeCount()
{
    return static_cast<int>(FileTypes.size());
}

QString fileExtensionAt(int row)
{
    const FileType *type = fileTypeAt(row);
    return type ? QString::fromLatin1(type->extension) : QString();
}

QString extensionPattern(int row)
{
    const FileType *type = fileTypeAt(row);
    return type ? QStringLiteral("*%1").arg(QLatin1String(type->extension)) : QString();
}

QString fileTypeFilter(int row)
{
    const FileType *type = fileTypeAt(row);
    if (!type)
        return QString();
    // The layout is translated as well as the description, so a language may reorder the two
    // parts. The two-argument arg() fills both places in one pass, so a "%2" inside a translated
    // description would stay plain text.
    return QCoreApplication::translate("FileTypeTable", "%1 (*%2)")
        .arg(QCoreApplication::translate("FileTypeTable", type->description), QLatin1String(type->extension));
}
