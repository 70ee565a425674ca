/*
 * Takes in commands coming back from worker threads, either listing them for the test or executing
 * them and reporting the outcome to the tool command runner.
 */
#include "CommandFixtures.h"

#include "CommandManager.h"
#include "ToolCommandRunner.h"

namespace CommandFixtures {

void CommandReceiver::commandThreadFinished(VCommand *command)
{
    receivedOnGuiThread.push_back(onGuiThread());
    if (!executeAndComplete)
        commands.push_back(command);
    else {
        // Taken before executing, as the command may be deleted by the time its completion is
        // reported.
        const quintptr key = reinterpret_cast<quintptr>(command);
        const bool kept = CommandManager::instance()->execute(command);
        if (!kept)
            delete command;
        ToolCommandRunner::instance().completed(key, kept);
    }
    emit received(command);
}

} // namespace CommandFixtures
