#pragma once

#include <QString>

// The file types the program deals with, by row: the extension with its dot and a
// description. Rows 11 (object previews) and 12 (PNG images) share ".png". The descriptions
// are translated when read, so they follow the language in force. A row outside the table
// reads as empty texts.
namespace FileTypeRow {
enum : int {
    Stl, Ply, Slc, Vstl, Vmp, Vmpx, Vinf, Vpl, Vml, Log, Qm, ObjectPreview, Png, Bmp, Xml, Zip, Rar
};
}

int fileTypeCount();
// ".vpl" for row 7.
QString fileExtensionAt(int row);
// "*.vpl" for row 7.
QString extensionPattern(int row);
// The file-dialog filter: "Tessavo Printer Library Files (*.vpl)" for row 7.
QString fileTypeFilter(int row);
