#pragma once
// The transcript's lines for what outlives every scene: popups shown and closed, notices, the loading
// overlay's layers and scene loads' progress, the ad networks' loads, videos and rewards, and the game
// server's traffic (each request with its form
// fields, the token redacted, each reply or network failure). The story runner and the game runner
// write these the same way through this one place.

#include "app/AdTranscript.h"
#include "app/Transcript.h"

class OverlayTranscript {
public:
    enum class SceneProgress { Report, Omit };

    // Subscribes to the overlay of the current engine, which must be built already.
    explicit OverlayTranscript(Transcript& transcript, SceneProgress progress = SceneProgress::Report);
    // Adds the game server's requests and replies.
    void TraceServer();

private:
    Transcript& out;
    // The loading layers last written: icon, picture, bar.
    int lastLayers = 0;
    AdTranscript ads{out};
};
