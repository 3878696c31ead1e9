/*
 * Collects reward texts and builds one line for each on activation, keeping handles so that
 * deactivation can destroy them. A reward added while the panel shows gets its line only at the
 * next activation.
 */
#include "game/stage/CompleteChapterRewardList.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"

void CompleteChapterRewardList::AddReward(const std::string& rewardText) {
    rewards.push_back(rewardText);
}

void CompleteChapterRewardList::OnEnable() {
    if (!rewardItemTemplate && !rewards.empty()) {
        engine::Log::Warning("CompleteChapterRewardList has no line template; its rewards are not shown");
        return;
    }
    // The index, not the order of creation, decides the place: with the default spacing, index 2
    // sits 120 units below the template's position and slides in as order 2.
    for (int index = static_cast<int>(rewards.size()) - 1; index >= 0; --index) {
        CompleteChapterRewardItem* item = rewardItemTemplate.Instantiate(gameObject());
        if (!item)
            continue;
        if (auto* rect = item->gameObject()->GetComponent<engine::RectTransform>())
            rect->anchoredPosition.y -= static_cast<float>(index) * LineSpacing;
        item->SetContent(index, rewards[static_cast<std::size_t>(index)]);
        activeItems.emplace_back(item);
    }
}

void CompleteChapterRewardList::OnDisable() {
    for (auto& item : activeItems)
        if (CompleteChapterRewardItem* line = item.Get())
            engine().Destroy(line->gameObject());
    activeItems.clear();
}
