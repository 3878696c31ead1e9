/*
 * Writes the game's trace events and scene switches as transcript lines. The two arrive
 * differently: trace events are pushed through listeners that the constructor adds, while a scene
 * switch is found by comparing the active scene with the last one written, which is why AfterFrame
 * has to run after each frame. Every listener leaves a matching removal in `unsubscribe`, which
 * the destructor runs.
 */
#include "app/GameTranscript.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/core/GameTrace.h"

template <class... Args, class Listener>
void GameTranscript::listen(engine::Event<Args...>& event, Listener listener) {
    // The removal keeps a reference to the event, so the event must outlive this object.
    const engine::ListenerId id = event.Add(std::move(listener));
    unsubscribe.push_back([&event, id] { event.Remove(id); });
}

GameTranscript::GameTranscript(Transcript& out, engine::Engine& engine)
    : out(out), engine(engine), overlay(out, OverlayTranscript::SceneProgress::Omit) {
    overlay.TraceServer();
    // The constructor's parameter `out` hides the member of the same name, so the lambdas reach
    // the member through `this`.
    listen(GameTrace::MenuStateChanged(),
           [this](std::string_view state) { this->out.Event("MenuState").Add("state", state); });
    listen(GameTrace::ChapterLaunched(),
           [this](std::int32_t book, std::int32_t chapter, std::string_view type) {
               this->out.Event("Launch").Add("book", book).Add("chapter", chapter).Add("type", type);
           });
    listen(GameTrace::VolumeChanged(), [this](std::string_view name, float value) {
        this->out.Event("Volume").Add("name", name).Add("value", value);
    });
    listen(GameTrace::VolumesSaved(), [this](float music, float sfx) {
        this->out.Event("VolumeSaved").Add("music", music).Add("sfx", sfx);
    });
    listen(GameTrace::NotificationSettingChanged(),
           [this](bool on) { this->out.Event("NotificationSetting").Add("on", on); });
    listen(GameTrace::GalleryThumbnail(),
           [this](std::int32_t category, std::int32_t book, std::string_view cg, std::string_view picture,
                  bool unlocked) {
               this->out.Event("Thumbnail")
                   .Add("category", category)
                   .Add("book", book)
                   .Add("cg", cg)
                   .Add("picture", picture)
                   .Add("unlocked", unlocked);
           });
    listen(GameTrace::TutorialHint(), [this](std::int32_t stage, bool shown, std::string_view text) {
        this->out.Event("TutorialHint").Add("stage", stage).Add("shown", shown).Add("text", text);
    });
    listen(GameTrace::TutorialStage(),
           [this](std::int32_t stage) { this->out.Event("TutorialStage").Add("stage", stage); });
}

GameTranscript::~GameTranscript() {
    // The listeners hold `this`, so they must be gone before the members they write through are
    // destroyed.
    for (auto& remove : unsubscribe)
        remove();
}

void GameTranscript::AfterFrame() {
    const engine::Scene* active = engine.ActiveScene();
    // No active scene gives an empty name, which equals the starting state, so nothing is written
    // until a first scene is active.
    const std::string name = active ? active->Name() : std::string();
    // A scene loaded again (the start-up scene after a server-side error) is a new scene of the same
    // name; it is made while the old one still exists, so it never takes the old one's address.
    if (active == scene && name == sceneName)
        return;
    scene = active;
    sceneName = name;
    out.Event("Scene").Add("name", sceneName);
}
