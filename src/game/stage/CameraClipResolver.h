#pragma once
// Finds camera animation clips by name for the camera commands: clips registered in code, or files
// NAME.anim.json in a folder the scene sets, else in the asset folders and archives, each read once. It holds
// clips only; the camera manager plays them.

#include <map>
#include <string>
#include <string_view>

#include "engine/stage/AnimationClip.h"

class CameraClipResolver {
public:
    // Where NAME.anim.json files are looked up first; empty: only the asset folders and archives.
    std::string folder;

    // Adds or replaces the clip under its own name; a clip without a name is ignored.
    void Register(engine::AnimationClip clip);
    // The clip of that name, loading it from the folder on first use. nullptr, after one log line, when
    // the name is not a plain file name, or there is no such clip, or its file does not read as a clip.
    const engine::AnimationClip* Find(const std::string& name);

private:
    std::map<std::string, engine::AnimationClip, std::less<>> clips;
};
