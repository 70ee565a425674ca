#pragma once

#include "MeshBenchStage.h"

#include <QString>
#include <QStringList>

#include <any>
#include <optional>
#include <string>
#include <vector>

// A stage as the command line asks for it: its row and the value its parser made.
struct MeshBenchStep
{
    const MeshBenchStage *stage = nullptr;
    std::any value;
};

// What a command line of the mesh benchmark driver asks for.
struct MeshBenchCommand
{
    std::vector<MeshBenchStep> steps; // in the order given; rows of the table parsed against
    QString savePath;                 // empty when nothing is saved
    QString savePartPath;             // where the part a stage made goes; empty for none
    QStringList files;
};

// Reads "[--STAGE[=VALUE]]... [--save=PATH] [--save-part=PATH] FILE..." against the stage table (flags may
// stand anywhere; a stage may come more than once). Answers nothing for a bad command line and
// then puts the reason, one line, in error.
std::optional<MeshBenchCommand> parseMeshBenchCommand(const QStringList &arguments,
                                                      const std::vector<MeshBenchStage> &stages, std::string &error);
