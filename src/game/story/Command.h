#pragma once
// The command base classes of a story script: every kind plays its effect on Execute and leaves the
// state fast-forwarding needs on Skip. Delayable commands start their effect `delay` seconds after the
// row starts, in a task on the host. Also the two trivial kinds: markers and the log command.
//
// Commands are made by the script loader in their script's arena and live exactly as long as it; their
// texts (std::string_view members) are views of that arena too.

#include <string_view>

#include "engine/Component.h"
#include "engine/Task.h"

class Command {
public:
    virtual void Execute(engine::Component& host) = 0;
    virtual void Skip(engine::Component& host) { (void)host; }
    // The class name, as scripts write it in "type".
    virtual const char* TypeName() const = 0;

protected:
    // Not virtual, and never called through a Command: a script destroys its commands through their
    // kinds, and only those whose members need it, so that most chapters are dropped without touching
    // their commands at all.
    ~Command() = default;
};

class DelayableCommand : public Command {
public:
    float delay = 0;

    // Runs the effect at once for a delay of 0 or less, else in a task on the host that ends with it.
    void Execute(engine::Component& host) final;
    virtual void DelayableExecute(engine::Component& host) = 0;

private:
    engine::Task doDelayedExecute(engine::Component& host);
};

class Marker : public Command {
public:
    void Execute(engine::Component&) override {}
};

class LabelMarker : public Marker {
public:
    std::string_view text;
    const char* TypeName() const override { return "LabelMarker"; }
};

class LogCommand : public Command {
public:
    std::string_view message;
    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "LogCommand"; }
};
