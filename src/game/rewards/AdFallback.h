#pragma once
// The two flows that span the ad networks: preloading with fallback (the primary network is asked; only
// when its load fails is the secondary one asked for the same kind of ad) and the completion
// interstitial (the primary one if loaded, else the secondary one if loaded, else none).

#include <string>

// For the menu and the daily reward.
void PreloadRewardedVideoWithFallback();
// For the chapter-complete effect.
void PreloadInterstitialWithFallback();
// At chapter completion. Returns the service whose interstitial is showing ("FBAudienceNetwork" or
// "Admob"), or an empty text when none was loaded. Nothing waits for it to close.
std::string ShowCompletionInterstitial();
