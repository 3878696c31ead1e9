/*
 * Covers two duties of the sprite renderer: deriving a size in world units from a sprite's pixels,
 * and collecting the renderers of an engine in the order they are to be drawn. The order tests
 * give each renderer a sprite named after its object and compare lists of names. Nothing is
 * stepped, so changes to activity, hierarchy and sorting must show in the very next collection.
 */
#include "engine/stage/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"

namespace engine {
namespace {

class SpriteRendererTest : public ::testing::Test {
protected:
    Harness harness;
    Engine& engine = harness.engine();

    SpriteRenderer* makeRenderer(const char* name, int sortingOrder = 0, GameObject* parent = nullptr) {
        GameObject* object = engine.CreateObject(name, parent);
        auto* renderer = object->AddComponent<SpriteRenderer>();
        renderer->sprite = name;
        renderer->sortingOrder = sortingOrder;
        return renderer;
    }

    // Reduces the collected renderers to sprite names, so a failed comparison prints something
    // readable.
    std::vector<std::string> drawOrder() {
        std::vector<std::string> names;
        for (SpriteRenderer* r : SpriteRenderer::CollectInDrawOrder(engine))
            names.push_back(r->sprite);
        return names;
    }
};

TEST_F(SpriteRendererTest, SizeComesFromThePixelsWhenKnown) {
    struct Case {
        Sprite sprite;
        Vec2 size;
    };
    // Size is pixels divided by pixels per unit, 100 unless given: 1920 / 100 = 19.2 and 64 / 32 =
    // 2. With no pixel size, or with 0 pixels per unit, it falls back to 1 × 1.
    const Case cases[] = {
        {{"bg", 1920, 1080}, {19.2f, 10.8f}},
        {{"icon", 64, 32, 32}, {2, 1}},
        {{"unloaded"}, {1, 1}},
        {{"broken", 100, 100, 0}, {1, 1}},
    };
    // One renderer serves all cases, so the fallback must also overwrite the size left by the
    // sprite before.
    SpriteRenderer* renderer = makeRenderer("R");
    renderer->gameObject()->transform.localPosition = {1, 1, 0};
    renderer->gameObject()->transform.localScale = {2, 2, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite.name);
        renderer->SetSprite(c.sprite);
        EXPECT_EQ(renderer->sprite, c.sprite.name);
        EXPECT_FLOAT_EQ(renderer->size.x, c.size.x);
        EXPECT_FLOAT_EQ(renderer->size.y, c.size.y);
        Rect bounds = renderer->WorldBounds();
        // Bounds include the object's scale of 2 and are centred on its position.
        EXPECT_FLOAT_EQ(bounds.width, 2 * c.size.x);
        EXPECT_FLOAT_EQ(bounds.Center().x, 1);
    }
}

TEST_F(SpriteRendererTest, DrawOrderIsSortingOrderThenSceneOrderAndSkipsWhatIsOff) {
    SpriteRenderer* back = makeRenderer("back");
    makeRenderer("child", 0, back->gameObject());
    makeRenderer("front", 5);
    makeRenderer("overlay", 5);
    makeRenderer("below", -1);
    makeRenderer("disabled", 9)->SetEnabled(false);
    SpriteRenderer* hiddenParent = makeRenderer("hidden parent", 9);
    // This one is enabled and active itself, and is left out because its parent is inactive.
    makeRenderer("hidden child", 9, hiddenParent->gameObject());
    hiddenParent->gameObject()->SetActive(false);
    SpriteRenderer* persistent = makeRenderer("persistent");
    engine.DontDestroyOnLoad(persistent->gameObject());
    makeRenderer("later scene");
    SpriteRenderer* destroyed = makeRenderer("destroyed", 3);
    // No step follows, so being queued for destruction is enough to drop out of the list.
    engine.Destroy(destroyed->gameObject());

    // The persistent set comes after the loaded scenes among equal orders.
    EXPECT_EQ(drawOrder(), (std::vector<std::string>{"below", "back", "child", "later scene", "persistent",
                                                     "front", "overlay"}));

    // Moving the object takes its child along, so the child now follows "later scene". Its sorting
    // order stays 0, as the parent's new 5 is not inherited, and the parent comes last among the
    // fives.
    back->gameObject()->SetAsLastSibling();
    back->sortingOrder = 5;
    EXPECT_EQ(drawOrder(), (std::vector<std::string>{"below", "later scene", "child", "persistent", "front",
                                                     "overlay", "back"}));
}

}  // namespace
}  // namespace engine
