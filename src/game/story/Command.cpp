/*
 * Starts delayable commands at once or from a task on the host, and registers the label and log
 * kinds with the fields that scripts can set.
 */
#include "game/story/Command.h"

#include "engine/Log.h"
#include "game/story/CommandRegistry.h"

void DelayableCommand::Execute(engine::Component& host) {
    if (delay <= 0) {
        DelayableExecute(host);
        return;
    }
    (void)host.StartTask(doDelayedExecute(host));
}

engine::Task DelayableCommand::doDelayedExecute(engine::Component& host) {
    // The command is used again after this wait, so the script that owns it must still be alive.
    co_await engine::Seconds(delay);
    DelayableExecute(host);
}

void LogCommand::Execute(engine::Component&) {
    engine::Log::Info(message);
}

REGISTER_COMMAND(LabelMarker, "Marks a place in the script for its authors; does nothing when played.",
                 Field("text", &LabelMarker::text, "the label shown at this place"));
REGISTER_COMMAND(LogCommand, "Writes its message to the diagnostic log as an information line.",
                 Field("message", &LogCommand::message, "the text written to the log"));
