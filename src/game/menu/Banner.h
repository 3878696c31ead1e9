#pragma once
// A carousel of contents on a ring, placed by a floating pointer: each frame every content sits at its
// distance from the pointer times an offset vector and is shown only near it. Lowering the pointer by
// one brings the next content forward. It moves only when its pointer is written (see BannerControl);
// what each content looks like is the content's own.

#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Math.h"

class Banner : public engine::Component {
public:
    // Scene configuration: the contents (made children of the banner when it is created), how far from
    // the pointer a content stays shown, and the step between neighbours.
    std::vector<engine::Handle<engine::GameObject>> contents;
    float pointShowRange = 1;
    engine::Vec3 offSetVector{1, 0, 0};

    // Raised with the new index whenever the content in front changes.
    engine::Event<int> CurrentContentChange;

    float Pointer() const { return m_pointer; }
    void SetPointer(float value);
    // The content in front, -1 until the pointer is first written.
    int index() const { return currentIndex; }
    int ContentCount() const { return static_cast<int>(contents.size()); }

protected:
    void Awake() override;
    void Update() override;

private:
    float m_pointer = 0;
    int currentIndex = -1;
};
