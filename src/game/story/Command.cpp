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
    co_await engine::Seconds(delay);
    DelayableExecute(host);
}

void LogCommand::Execute(engine::Component&) {
    engine::Log::Info(message);
}

REGISTER_COMMAND(LabelMarker, Field("text", &LabelMarker::text));
REGISTER_COMMAND(LogCommand, Field("message", &LogCommand::message));
