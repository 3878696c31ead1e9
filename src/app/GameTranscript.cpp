#include "app/GameTranscript.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/core/GameTrace.h"

GameTranscript::GameTranscript(Transcript& out, engine::Engine& engine)
    : out(out), engine(engine), overlay(out, OverlayTranscript::SceneProgress::Omit) {
    overlay.TraceServer();
    menuListener = GameTrace::MenuStateChanged().Add(
        [this](std::string_view state) { this->out.Event("MenuState").Add("state", state); });
    launchListener = GameTrace::ChapterLaunched().Add(
        [this](std::int32_t book, std::int32_t chapter, std::string_view type) {
            this->out.Event("Launch").Add("book", book).Add("chapter", chapter).Add("type", type);
        });
}

GameTranscript::~GameTranscript() {
    GameTrace::MenuStateChanged().Remove(menuListener);
    GameTrace::ChapterLaunched().Remove(launchListener);
}

void GameTranscript::AfterFrame() {
    const engine::Scene* active = engine.ActiveScene();
    const std::string name = active ? active->Name() : std::string();
    // A scene loaded again (the start-up scene after a server-side error) is a new scene of the same
    // name; it is made while the old one still exists, so it never takes the old one's address.
    if (active == scene && name == sceneName)
        return;
    scene = active;
    sceneName = name;
    out.Event("Scene").Add("name", sceneName);
}
