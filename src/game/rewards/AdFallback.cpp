/*
 * Chooses between two ad networks when loading and when showing. The preloads put a failure
 * handler on the primary ad and then request it; the secondary network is asked from that handler
 * alone. The completion call only checks what is loaded by then and starts no load itself.
 */
#include "game/rewards/AdFallback.h"

#include "engine/Log.h"
#include "game/rewards/Admob.h"
#include "game/rewards/FBAudienceNetwork.h"

void PreloadRewardedVideoWithFallback() {
    FBAudienceNetwork* primary = FBAudienceNetwork::Instance();
    if (!primary)
        return;
    engine::Handle<FBAudienceNetwork> network(primary);
    // Assigned, not added, so repeated preloads leave one handler, and set before the request so
    // that an early failure is caught too.
    primary->RewardBasedVideo()->DidFailWithError = [network](const std::string& error) {
        if (FBAudienceNetwork* fb = network.Get())
            fb->SetRewardVideoIsLoaded(false);
        engine::Log::Info("FB RewardedVideo ad failed to load with error: " + error);
        if (Admob* admob = Admob::Instance())
            admob->RequestRewardBasedVideo();
    };
    primary->RequestRewardBasedVideo();
}

void PreloadInterstitialWithFallback() {
    FBAudienceNetwork* primary = FBAudienceNetwork::Instance();
    if (!primary)
        return;
    engine::Handle<FBAudienceNetwork> network(primary);
    primary->Interstatial()->DidFailWithError = [network](const std::string& error) {
        // Clearing the flag makes ShowCompletionInterstitial pass over the primary ad and try the
        // secondary one.
        if (FBAudienceNetwork* fb = network.Get())
            fb->SetInterstatialIsLoaded(false);
        engine::Log::Info("FB Interstatial ad failed to load with error: " + error);
        if (Admob* admob = Admob::Instance())
            admob->RequestInterstitial();
    };
    primary->RequestInterstitial();
}

std::string ShowCompletionInterstitial() {
    FBAudienceNetwork* primary = FBAudienceNetwork::Instance();
    if (primary && primary->InterstatialIsLoaded()) {
        primary->Interstatial()->Show();
        return "FBAudienceNetwork";
    }
    Admob* secondary = Admob::Instance();
    if (secondary && secondary->InterstitialIsLoaded()) {
        secondary->Interstitial()->Show();
        return "Admob";
    }
    return {};
}
