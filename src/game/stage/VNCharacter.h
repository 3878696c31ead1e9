#pragma once
// A character figure on the story stage: the component that carries the character's id and display name
// and turns emotion and skin requests into changes of its art. Two kinds: a skeletal figure played by a
// FigureAnimator, and a placeholder without art that only logs. Where a figure stands is the
// VNCharacterManager's business, not the figure's.

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/stage/FigureAsset.h"

namespace engine {
class FigureAnimator;
}

class VNCharacter : public engine::Component {
public:
    // Registry key; commands name characters by it.
    std::string id;
    // Display name; chat lines match their speaker against it, ignoring case, to bounce the figure.
    std::string characterName;

    virtual void ChangeEmotion(const std::string& emotionID) = 0;
    virtual void ChangeSkin(const std::string& partName, const std::string& skinID) = 0;
    virtual void ShowEffect(const std::string& effectID) { (void)effectID; }
};

class SkeletonVNCharacter : public VNCharacter {
public:
    // Plays the animation named after the emotion on track 0, looping. A figure without that animation
    // keeps what it plays and logs a warning naming the character and the emotion.
    void ChangeEmotion(const std::string& emotionID) override;
    // `partName` is not used: a skin covers the whole figure. An unknown skin keeps the current one and
    // logs a warning naming the character and the skin.
    void ChangeSkin(const std::string& partName, const std::string& skinID) override;

protected:
    void Awake() override;

private:
    engine::FigureAnimator* skeletonAnimation();
    engine::Handle<engine::FigureAnimator> skeleton;
};

class TestVNCharacter : public VNCharacter {
public:
    void ChangeEmotion(const std::string& emotionID) override;
    void ChangeSkin(const std::string& partName, const std::string& skinID) override;
};

// What a command names as its `character`: a figure that can be copied onto the stage, known by its id
// before any copy exists. Unset when the figure could not be found.
struct FigureTemplate {
    std::string id;
    engine::Template<VNCharacter> figure;

    explicit operator bool() const { return figure.IsSet(); }

    // A skeleton asset builds an object named after the id with a FigureAnimator playing the asset and a
    // SkeletonVNCharacter. A test asset builds a TestVNCharacter with a child "silhouette": a flat-coloured
    // SpriteRenderer of 3 × 6 world units centred on the object, since it has no art.
    static FigureTemplate FromAsset(std::shared_ptr<const engine::FigureAsset> asset);
};
