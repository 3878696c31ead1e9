#pragma once
// Writes what happens in a story scene into a transcript: playback, dialogue boxes, choices, affinity
// evaluations and unlocks, the popups, notices, loading overlay, ad videos and scene loads that outlive
// the scene, and (when asked) every change of the characters a label shows. Each subsystem's events are
// subscribed here, in one place, so the runner and the tests read one stream.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/OverlayTranscript.h"
#include "app/Transcript.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "scenes/StoryScene.h"

class ServerSession;
class Story;

namespace engine {
class RichTextLabel;
}

class StoryTranscript {
public:
    // `traceText`: every change of the characters a label shows; `traceStage`: the positions of moving
    // figures and of the camera, every frame they move.
    StoryTranscript(Transcript& out, StoryScene& scene, bool traceText, bool traceStage = false);
    // What outlives the scenes only, until a story scene is attached.
    StoryTranscript(Transcript& out, bool traceText, bool traceStage = false);
    // Follows a story scene from now on (the chapter run's scene, built by a scene load), in place of
    // the one before.
    void Attach(StoryScene& scene);
    // Call after every frame (and once after the first row starts).
    void AfterFrame();
    // Adds the game server's traffic: each request with its form fields (the token redacted), each reply
    // or network failure, and the login of the runner's session.
    void TraceServer(ServerSession& session);

private:
    struct TracedLabel {
        engine::Handle<engine::RichTextLabel> label;
        std::string name;
        std::string lastVisible;
    };
    void attachStory(Story& story);
    void traceLabels();
    void traceFigures();
    void reportCamera();
    bool storyLoaded() const;

    Transcript& out;
    StoryScene* scene = nullptr;
    bool traceText;
    bool traceStage;
    engine::Vec3 lastCameraPosition;
    float lastCameraSize = 0;
    // The duration of the last camera command, until the camera has come to rest after it.
    std::optional<float> pendingCameraDuration;
    engine::Scene* story = nullptr;
    OverlayTranscript overlay;
    std::vector<TracedLabel> labels;
    std::vector<engine::RichTextLabel*> found;
};
