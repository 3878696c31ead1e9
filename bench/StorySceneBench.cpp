// One frame of a busy story scene, without drawing: five characters on stage with one moving, a full
// instant-message thread, a chat line revealing, the camera's breathing sway and two music players
// cross-fading, under the popups, notices and loading overlay that every scene carries.

#include <benchmark/benchmark.h>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/audio/AudioClipLibrary.h"
#include "game/stage/SoundManager.h"
#include "game/stage/VNCharacterManager.h"
#include "game/story/DialogueSystem.h"
#include "game/text/ChatDialogueBox.h"
#include "game/text/DialogueBoxManager.h"
#include "game/text/IMDialogueBox.h"
#include "game/text/TextDisplay.h"
#include "scenes/PersistentOverlay.h"
#include "scenes/StoryScene.h"

namespace {

struct BusyScene {
    engine::LogCapture quiet;
    engine::Harness h;
    PersistentOverlay overlay = PersistentOverlay::Build(h.engine());
    StoryScene story = StoryScene::Build(h.engine());
    std::string line;
    bool movedRight = false;

    BusyScene() {
        story.characters->figures = FigureLibrary([](const std::string& name) -> std::optional<std::string> {
            return R"({"id": ")" + name + R"(", "characterName": ")" + name +
                   R"(", "kind": "TestVNCharacter"})";
        });
        const char* names[] = {"ana", "ben", "cai", "dee", "eli"};
        for (int slot = 0; slot < 5; ++slot) {
            story.characters->AddCharacter(story.characters->FindTemplate(names[slot]));
            story.characters->SetPosition(names[slot], slot, 1, 0);
        }
        h.Step();
        for (int i = 0; i < 8; ++i)
            story.boxes.manager->ShowDialogueText<IMDialogueBox>({std::string("message ") + std::to_string(i),
                                                                  i % 2 == 0, engine::Color::White(),
                                                                  std::monostate{}});
        line =
            "All the lanterns along the quay came on at once, and for a moment the whole harbour looked "
            "like it was holding its breath. <type=20>Then Mira laughed</> and the spell broke.";
        startLine();
        SoundManager* sound = SoundManager::Instance();
        sound->ChangeBGMusic(engine::AudioClipLibrary::Resolve("theme_a"), 1e6f);
        sound->ChangeBGMusic(engine::AudioClipLibrary::Resolve("theme_b"), 1e6f);
        moveOne();
        h.StepFor(1);  // past the bubbles' slides
    }
    void startLine() {
        story.boxes.manager->ShowDialogueText<ChatDialogueBox>(
            {line, std::string("Mira"), engine::Color::White()});
    }
    // The middle character crosses back and forth over a long walk.
    void moveOne() {
        movedRight = !movedRight;
        story.characters->SetPosition("cai", movedRight ? 3 : 2, 1, 1e5f);
    }
};

void BM_BusyStorySceneFrame(benchmark::State& state) {
    BusyScene scene;
    auto* chat = scene.story.boxes.chat;
    for (auto _ : state) {
        scene.h.Step();
        // A new line starts as soon as one has been read out, as a reader tapping along would see.
        if (!chat->contentText->IsRevealing())
            scene.startLine();
    }
    state.counters["characters"] = scene.story.characters->NumberOfOnScreenCharacter();
    state.counters["bubbles"] = static_cast<double>(IMDialogueBox::instance->spawnedBox().size());
}
BENCHMARK(BM_BusyStorySceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
