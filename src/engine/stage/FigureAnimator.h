#pragma once
// Plays a FigureAsset on its object, as a skeletal runtime would: animations set on numbered tracks
// (higher tracks override lower ones on the layers they key), a current skin, and every frame the pose
// of each layer (sprite after the skin, offset, scale, alpha) for a renderer to read. Time is the
// engine's scaled frame time, so a run replays the same. It does not draw.

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/stage/FigureAsset.h"

namespace engine {

struct FigureLayerPose {
    std::string name;
    std::string sprite;  // after the skin
    Vec2 offset;         // the layer's own plus the animation's
    Vec2 scale{1, 1};
    float alpha = 1;
    int order = 0;
};

class FigureAnimator : public Component {
public:
    static constexpr int TrackCount = 4;

    // Playback rate of every track; 0 holds the pose.
    float timeScale = 1;

    // Takes a figure, clears every track and applies its default skin and default animation (looping,
    // on track 0). nullptr leaves no figure.
    void SetFigure(std::shared_ptr<const FigureAsset> figure);
    const FigureAsset* Figure() const { return figure.get(); }

    const FigureAnimation* FindAnimation(const std::string& name) const;
    // Plays an animation from its start on a track, even the one already playing there. An unknown
    // name or track logs a warning and leaves the track as it was.
    bool SetAnimation(int track, const std::string& name, bool loop);
    void ClearTrack(int track);
    // An unknown skin logs a warning and keeps the current one; the empty name goes back to the layers'
    // own sprites.
    bool SetSkin(const std::string& name);

    const std::string& CurrentSkin() const { return skin; }
    // Empty when the track plays nothing.
    const std::string& CurrentAnimation(int track = 0) const;
    // Seconds on the track's animation, wrapped when looping and held at the end otherwise.
    float TrackTime(int track = 0) const;

    // Every layer's pose, in draw order (by order, then as declared).
    const std::vector<FigureLayerPose>& Layers() const { return poses; }
    // Recomputes the poses now; Update does this after moving time on.
    void Evaluate();

protected:
    void Update() override;

private:
    struct TrackState {
        const FigureAnimation* animation = nullptr;  // into `figure`, which this component keeps alive
        bool loop = false;
        double seconds = 0;
    };

    bool validTrack(int track, const char* what) const;
    std::string describe() const;

    std::shared_ptr<const FigureAsset> figure;
    std::string skin;
    TrackState tracks[TrackCount];
    std::vector<FigureLayerPose> poses;
    std::vector<std::size_t> poseOfLayer;  // layer index → index into poses
};

}  // namespace engine
