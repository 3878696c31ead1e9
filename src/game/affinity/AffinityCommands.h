#pragma once
// The script commands of story flags: earning affinity (with the like effect over the character and a
// line for the chapter-complete panel), setting a plain story key, unlocking a CG, and a notice on the
// notification bar. Keys go through the current chapter's save; none of them ends its row.

#include <string_view>

#include "game/story/Command.h"

class AddAffinityCommand : public Command {
public:
    static constexpr float LikeEffectHeight = 2;

    std::string_view KeyTitle;
    int characterID = -1;  // the stage character (its ID as a decimal string) that gets the like effect
    std::string_view ResultObjectText;

    // Writes the key with the play-through number, plays the like effect, adds the reward line and
    // evaluates affinity.
    void Execute(engine::Component& host) override;
    // The key and the reward line only.
    void Skip(engine::Component& host) override;
    const char* TypeName() const override { return "AddAffinityCommand"; }

private:
    void saveKeyAndReward() const;
};

class AddKeyCommand : public Command {
public:
    std::string_view KeyTitle;
    std::string_view KeyValue;

    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "AddKeyCommand"; }
};

class UnlockCGCommand : public Command {
public:
    static constexpr const char* PersistKey_LastCG = "LASTCG";

    std::string_view CGName;  // the CG's unlock key
    std::string_view NotificationText;

    void Execute(engine::Component& host) override;
    void Skip(engine::Component& host) override { Execute(host); }
    const char* TypeName() const override { return "UnlockCGCommand"; }
};

class ShowNotificationCommand : public DelayableCommand {
public:
    std::string_view message;

    void DelayableExecute(engine::Component& host) override;
    const char* TypeName() const override { return "ShowNotificationCommand"; }
};
