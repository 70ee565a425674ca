// Writes the plane-section benchmark's meshes as binary STL files into a folder, for the
// peer's script (bench/vtk_section.py) to read: <name>.stl, and on standard output one
// line per file with the plane's height.

#include "SectionCases.h"

#include <QDir>
#include <QFile>

#include <iostream>

int main(int argc, char **argv)
{
    if (argc != 2 || !QDir(QString::fromLocal8Bit(argv[1])).exists()) {
        std::cerr << "usage: velmora-section-cases EXISTING_FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int which = 0; which < SectionCaseCount; ++which) {
        const SectionCase c = sectionCase(which);
        const QString path = folder.filePath(QString::fromStdString(c.name + ".stl"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.stl) != c.stl.size()) {
            std::cerr << "velmora-section-cases: cannot write " << path.toLocal8Bit().constData() << '\n';
            return 1;
        }
        std::cout << path.toLocal8Bit().constData() << ' ' << c.z << '\n';
    }
    return 0;
}
