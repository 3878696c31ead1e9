/*
 * Turns ad notices and rewarded-video results into transcript lines. The constructor subscribes
 * one callback to each of the two events, each callback writes one line through the transcript it
 * was given, and the destructor unsubscribes both with the stored ids. The transcript is held by
 * reference, so it must outlive this object.
 */
#include "app/AdTranscript.h"

#include "app/Transcript.h"
#include "engine/ads/AdScreen.h"
#include "engine/ads/GameAds.h"
#include "engine/ads/PlacementAds.h"
#include "engine/ads/UnitAds.h"
#include "game/rewards/Operation_ShowRewardBasedVideo.h"

namespace {

// A network that matches none of the three test networks keeps its own name.
std::string_view serviceName(std::string_view network) {
    if (network == engine::ads::TestPlacementAdNetwork::Name)
        return "FBAudienceNetwork";
    if (network == engine::ads::TestUnitAdNetwork::Name)
        return "Admob";
    if (network == engine::ads::TestGameAdNetwork::Name)
        return "VideoAdsPlacement";
    return network;
}

}  // namespace

AdTranscript::AdTranscript(Transcript& out) : out(out) {
    activityListener =
        engine::ads::AdScreen::Current().Activity.Add([this](const engine::ads::AdNotice& notice) {
            auto line = this->out.Event(engine::ads::AdStepName(notice.step));
            line.Add("network", serviceName(notice.network))
                .Add("format", engine::ads::AdFormatName(notice.format));
            if (notice.step == engine::ads::AdStep::LoadFailed)
                line.Add("error", notice.detail);
            if (notice.step == engine::ads::AdStep::Closed)
                line.Add("completed", notice.completed);
        });
    rewardListener =
        Operation_ShowRewardBasedVideo::Ended.Add([this](const std::string& network, bool rewarded) {
            this->out.Event("AdReward").Add("network", network).Add("rewarded", rewarded);
        });
}

// Both callbacks capture this, so they have to be removed before the object is gone.
AdTranscript::~AdTranscript() {
    engine::ads::AdScreen::Current().Activity.Remove(activityListener);
    Operation_ShowRewardBasedVideo::Ended.Remove(rewardListener);
}
