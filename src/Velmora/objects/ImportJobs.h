#pragma once

#include <QStringList>

// The import work that the thread manager runs on its thread for the object table.
class ImportJobs
{
public:
    virtual ~ImportJobs() = default;

    // Imports the files in order. False when nothing was imported (an empty list included).
    virtual bool runImport(const QStringList &files) = 0;
    // Goes on with an import from the file at `index`, after the user answered a question
    // that the import raised.
    virtual bool importObjects(const QStringList &files, int index) = 0;
};
