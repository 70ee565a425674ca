#pragma once

#include <QString>

#include <string>

class StlObject;

// --save=PATH of the mesh benchmark driver: the mesh after the last stage, written by PATH's
// extension through the file-handling factory, always in the format's binary form.

// Why the driver cannot save to the path, checked before any file is read: an extension that
// names no format, a format without a writer yet, or a folder that does not exist. Empty when
// the path will do.
std::string savePathProblem(const QString &path);

// The path the n-th of several files (counted from 1) is saved to: "-n" before the
// extension, so out.stl gives out-1.stl, out-2.stl …
QString numberedSavePath(const QString &path, int number);

// Writes the mesh to the path; answers why it could not (an SLC file without a slice stack,
// a path that cannot be written), empty on success.
std::string saveMeshFile(StlObject &mesh, const QString &path);
