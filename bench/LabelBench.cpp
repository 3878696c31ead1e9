// Cost of laying out a dialogue line in a rich-text label: a new 200-character text with markup, and a
// typewriter step that only moves the visible-character limit over the same text.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/Harness.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"

namespace {

// 200 characters once the markup is taken out; `last` varies the final character.
std::string MarkedUpLine(char last) {
    std::string line;
    for (int i = 0; i < 4; ++i)
        line +=
            "The <b>quick</b> <color=#FF8000>brown</color> fox <i>jumps</i> over the <size=48>lazy</size> "
            "dog. ";
    line += "<u>underlined tail te</u>xt";
    line.back() = last;
    return line;
}

struct LabelScene {
    engine::Harness harness;
    engine::RichTextLabel* label;

    LabelScene() {
        engine::GameObject* canvas = engine::CreateCanvas(harness.engine(), "Canvas");
        label = engine::CreateUIObject(harness.engine(), "Label", canvas, engine::Vec2{1600, 300})
                    ->AddComponent<engine::RichTextLabel>();
    }
};

void BM_LabelSetTextAndLayout(benchmark::State& state) {
    LabelScene scene;
    const std::string texts[2] = {MarkedUpLine('.'), MarkedUpLine('!')};
    // Glyphs seen once are cached for the life of the process, as in a running game.
    scene.label->SetText(texts[1]);
    scene.label->ForceMeshUpdate();
    if (scene.label->CharacterCount() != 200)
        state.SkipWithError("the line is not 200 characters");
    int which = 0;
    for (auto _ : state) {
        scene.label->SetText(texts[which]);
        scene.label->ForceMeshUpdate();
        benchmark::DoNotOptimize(scene.label->GetTextInfo().meshInfo.data());
        which ^= 1;
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_LabelSetTextAndLayout);

void BM_LabelVisibleLimitAndForcedRebuild(benchmark::State& state) {
    LabelScene scene;
    scene.label->SetText(MarkedUpLine('.'));
    scene.label->ForceMeshUpdate();
    int limit = 0;
    for (auto _ : state) {
        scene.label->SetMaxVisibleCharacters(limit);
        scene.label->ForceMeshUpdate();
        benchmark::DoNotOptimize(scene.label->VisibleCharacterCount());
        limit = (limit + 1) % 200;
    }
}
BENCHMARK(BM_LabelVisibleLimitAndForcedRebuild);

// The typewriter's per-frame step: a limit change read back without a forced rebuild.
void BM_LabelVisibleLimitOnly(benchmark::State& state) {
    LabelScene scene;
    scene.label->SetText(MarkedUpLine('.'));
    scene.label->ForceMeshUpdate();
    int limit = 0;
    for (auto _ : state) {
        scene.label->SetMaxVisibleCharacters(limit);
        benchmark::DoNotOptimize(scene.label->DrawMeshes().data());
        limit = (limit + 1) % 200;
    }
}
BENCHMARK(BM_LabelVisibleLimitOnly);

}  // namespace
