#pragma once
// The bookshelf's ring of characters: a sideways drag turns the ring by one figure per `posDist` of
// drag, a release settles on the nearest figure and reports it, and each frame the ring eases towards
// its target and places every figure along `Curve`. Draw order follows the ring so that the figures
// behind are drawn first.

#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/InputEvents.h"

class CharacterMenuObject;

class CharacterMenu : public engine::Component,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    // Scene configuration.
    std::vector<engine::Handle<CharacterMenuObject>> menuObjects;
    // Maps a figure's place on the ring (0 to 4) to its carousel position.
    engine::AnimationCurve Curve;
    float posDist = 300;
    float lerpFactor = 0.5f;
    float lerpToPosition = 0;
    float offset = 0;

    // A drag begins, with the index selected before it (not wrapped).
    engine::Event<int> SelectionStart;
    // The ring settled on a figure, with its index in [0, n).
    engine::Event<int> SelectionDone;

    void OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;

    void updatePointer(float indexPointerPosition);
    void moveObjects(float pointPosition);

    float IndexPointer() const { return indexPointer; }
    int SelectedIndex() const { return selectedIndex; }

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    int count() const { return static_cast<int>(menuObjects.size()); }
    engine::GameObject* objectAt(int ringIndex) const;
    void reportSelection();

    float indexPointer = 0;
    int selectedIndex = 0;
    engine::Vec2 dragStartingPosition;
    int startingIndex = 0;
};
