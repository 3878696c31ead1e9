#include "game/affinity/AffinityBar.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITweens.h"
#include "game/affinity/Affinity.h"

namespace {

// Active and enabled, judged from the objects' own switches: while the bar's object is being switched
// on, its OnEnable runs before the switch has reached the fill below it.
bool activeAndEnabled(const engine::Image& image) {
    if (!image.Enabled())
        return false;
    for (const engine::GameObject* object = image.gameObject(); object; object = object->Parent())
        if (!object->ActiveSelf())
            return false;
    return true;
}

}  // namespace

void AffinityBar::Awake() {
    fadeGroup = gameObject()->GetComponent<engine::FadeGroup>();
}

void AffinityBar::OnEnable() {
    SetFillPercentage(percent);
}

void AffinityBar::Show(int index) {
    Affinity* affinity = Affinity::Instance();
    if (affinity)
        affinity->CheckAll();
    if (engine::FadeGroup* group = fadeGroup.Get(); group && gameObject()->ActiveInHierarchy()) {
        engine().Tweens().Kill(group);
        group->alpha = 0;
        engine::TweenFade(*group, 1, FadeInSeconds);
    }
    if (engine::Image* fill = BarFill.Get())
        fill->SetFillAmount(0);
    const int total = affinity ? affinity->GetTotal() : 0;
    const int score = affinity ? affinity->GetAffinity(index) : 0;
    // No points to give means no share, not a division by zero.
    percent = total != 0 ? static_cast<float>(score) / static_cast<float>(total) : 0.0f;
    SetFillPercentage(percent);
}

void AffinityBar::SetFillPercentage(float amount) {
    engine::Image* fill = BarFill.Get();
    if (!fill || !activeAndEnabled(*fill))
        return;
    engine().Tweens().Kill(fill);
    engine::TweenFillAmount(*fill, amount, FillDuration).SetEase(engine::Ease::OutCubic);
}

void AffinityBar::Hide() {
    if (engine::FadeGroup* group = fadeGroup.Get()) {
        engine().Tweens().Kill(group);
        engine::TweenFade(*group, 0, FadeOutSeconds);
    }
}
