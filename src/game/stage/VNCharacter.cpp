/*
 * Applies emotion and skin requests to a figure's animator, or logs them for a placeholder, and
 * builds figures from assets. FromAsset wraps the construction in a template, so the id is known
 * at once while objects appear only when a copy is made. Skeletal figures check a request before
 * passing it on, so an unknown name leaves the art as it was.
 */
#include "game/stage/VNCharacter.h"

#include <cstdint>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/stage/FigureAnimator.h"
#include "engine/stage/SpriteRenderer.h"

void SkeletonVNCharacter::Awake() {
    skeleton = gameObject()->GetComponent<engine::FigureAnimator>();
}

engine::FigureAnimator* SkeletonVNCharacter::skeletonAnimation() {
    // Covers a call made before Awake and an animator destroyed since the last lookup.
    if (!skeleton)
        skeleton = gameObject()->GetComponent<engine::FigureAnimator>();
    return skeleton.Get();
}

void SkeletonVNCharacter::ChangeEmotion(const std::string& emotionID) {
    engine::FigureAnimator* animation = skeletonAnimation();
    if (!animation || !animation->FindAnimation(emotionID)) {
        engine::Log::Warning("Character " + id + " has no animation for emotion '" + emotionID + "'");
        return;
    }
    animation->SetAnimation(0, emotionID, true);
}

void SkeletonVNCharacter::ChangeSkin(const std::string&, const std::string& skinID) {
    // Taken again: the animator may have been replaced since the figure first became active.
    skeleton = gameObject()->GetComponent<engine::FigureAnimator>();
    engine::FigureAnimator* animation = skeleton.Get();
    // An animator without a figure ends in the same warning as no animator at all.
    const engine::FigureAsset* asset = animation ? animation->Figure() : nullptr;
    // The empty skin is the figure's own sprites, which every figure has.
    if (!asset || (!skinID.empty() && !asset->HasSkin(skinID))) {
        engine::Log::Warning("Character " + id + " has no skin '" + skinID + "'");
        return;
    }
    animation->SetSkin(skinID);
}

void TestVNCharacter::ChangeEmotion(const std::string& emotionID) {
    engine::Log::Info("ChangeEmo " + emotionID);
}

void TestVNCharacter::ChangeSkin(const std::string&, const std::string& skinID) {
    engine::Log::Info("ChangeSkin " + skinID);
}

namespace {

// Placeholders get a colour of their own, the same on every run, so two of them tell apart on screen.
engine::Color silhouetteColor(const std::string& id) {
    static constexpr engine::Color palette[] = {
        {0.55f, 0.62f, 0.78f}, {0.80f, 0.55f, 0.60f}, {0.56f, 0.74f, 0.58f},
        {0.82f, 0.72f, 0.50f}, {0.66f, 0.57f, 0.80f}, {0.52f, 0.75f, 0.77f},
    };
    // This is 32-bit FNV-1a; unsigned overflow wraps, which the hash relies on. An empty id keeps
    // the starting value, which modulo 6 gives palette entry 1. With six colours, different ids
    // can still share one.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : id)
        hash = (hash ^ c) * 16777619u;
    return palette[hash % std::size(palette)];
}

}  // namespace

FigureTemplate FigureTemplate::FromAsset(std::shared_ptr<const engine::FigureAsset> asset) {
    // The default template is unset, so the result tests false and callers can tell that the
    // figure is missing.
    if (!asset)
        return {};
    FigureTemplate result;
    result.id = asset->id;
    // The lambda shares ownership of the asset, keeping it alive for as long as the template can
    // make copies.
    result.figure = engine::Template<VNCharacter>([asset](engine::GameObject* parent) -> VNCharacter* {
        // Looked up for each copy, so the template can be built before an engine exists; copying
        // without one gives null.
        engine::Engine* engine = engine::Engine::Current();
        if (!engine)
            return nullptr;
        engine::GameObject* object = engine->CreateObject(asset->id, parent);
        VNCharacter* character = nullptr;
        if (asset->kind == engine::FigureKind::Skeleton) {
            // The animator goes on first so that SkeletonVNCharacter can find it in its Awake.
            object->AddComponent<engine::FigureAnimator>()->SetFigure(asset);
            character = object->AddComponent<SkeletonVNCharacter>();
        } else {
            character = object->AddComponent<TestVNCharacter>();
            auto* silhouette =
                engine->CreateObject("silhouette", object)->AddComponent<engine::SpriteRenderer>();
            silhouette->sprite = "silhouette";
            silhouette->size = {3, 6};
            silhouette->color = silhouetteColor(asset->id);
        }
        character->id = asset->id;
        character->characterName = asset->characterName;
        return character;
    });
    return result;
}
