/*
 * Checks a save path, numbers it when several files are saved, and writes the mesh through the
 * handler that the path's extension selects. Failures come back as message text, and an empty
 * string means success. The path check needs no mesh, so whether the mesh holds slice layers is
 * tested only at the save itself.
 */
#include "MeshBenchSave.h"

#include "FileHandling.h"
#include "FileHandlingFactory.h"
#include "MeshBenchStage.h"
#include "StlObject.h"

#include <QFileInfo>

#include <memory>

namespace {

std::string formatName(const QString &path)
{
    return QFileInfo(path).suffix().toUpper().toStdString();
}

// Creates a handler for the type just to see whether the factory has one; it is destroyed at once.
bool hasWriter(int fileType)
{
    return std::unique_ptr<FileHandling>(FileHandlingFactory::createByType(fileType)) != nullptr;
}

} // namespace

std::string savePathProblem(const QString &path)
{
    const int fileType = FileHandlingFactory::fileTypeOfPath(path);
    if (fileType == FileHandling::UnknownType)
        return "no mesh format has the extension of \"" + localText(path) + "\" (.stl, .ply, .vstl, .slc)";
    if (!hasWriter(fileType))
        return formatName(path) + " files cannot be written yet";
    // The absolute path makes a bare "out.stl" test the current directory.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return "the folder " + localText(folder.filePath()) + " does not exist";
    return std::string();
}

QString numberedSavePath(const QString &path, int number)
{
    // The extension is known, so the last dot is the file name's.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot stays with the second half: "out.stl" with 2 splits at 3 into "out" and ".stl",
    // giving "out-2.stl".
    return path.left(dot) + QLatin1Char('-') + QString::number(number) + path.mid(dot);
}

std::string saveMeshFile(StlObject &mesh, const QString &path)
{
    const std::string name = localText(path);
    const int fileType = FileHandlingFactory::fileTypeOfPath(path);
    if (fileType == FileHandling::SlcType && !mesh.hasSliceStack())
        return "cannot save " + name + ": an SLC file holds slice layers, and this mesh has none";
    const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(path, &mesh));
    if (!handler)
        return "cannot save " + name + ": " + formatName(path) + " files cannot be written";
    if (handler->saveBinaryFile() != 1)
        return "cannot write " + name;
    return std::string();
}
