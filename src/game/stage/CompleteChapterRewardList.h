#pragma once
// The reward lines of the chapter-complete panel. Rewards are added during the run and kept for the
// life of the story scene; each time the panel shows, one line per reward is made from the template and
// slides in, the first reward at the top; when the panel hides, the lines are destroyed.
// The engine has no layout groups, so the list stacks the lines itself, LineSpacing apart.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Template.h"
#include "game/stage/CompleteChapterRewardItem.h"

class CompleteChapterRewardList : public engine::Component {
public:
    engine::Template<CompleteChapterRewardItem> rewardItemTemplate;
    // UI units from one line's top to the next, downward from where the template puts a line.
    float LineSpacing = 60;

    void AddReward(const std::string& rewardText);

    const std::vector<std::string>& Rewards() const { return rewards; }
    // The lines on screen, the last reward's first (the order they were made in).
    const std::vector<engine::Handle<CompleteChapterRewardItem>>& ActiveItems() const { return activeItems; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::string> rewards;
    std::vector<engine::Handle<CompleteChapterRewardItem>> activeItems;
};
