/*
 * Looks a clip name up in a cache, then as a file in the scene's folder, then in the asset folders
 * and archives. What is found is parsed, renamed to the requested name and cached, so later calls
 * stop at the first step.
 */
#include "game/stage/CameraClipResolver.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "engine/AssetFolders.h"
#include "engine/Log.h"
#include "game/story/ScriptLoader.h"

void CameraClipResolver::Register(engine::AnimationClip clip) {
    if (clip.name.empty())
        return;
    // Copied first, because the clip that owns the name is moved from in the next statement.
    std::string name = clip.name;
    clips.insert_or_assign(std::move(name), std::move(clip));
}

const engine::AnimationClip* CameraClipResolver::Find(const std::string& name) {
    if (auto it = clips.find(name); it != clips.end())
        return &it->second;
    // A name from a script must never reach outside the folder.
    if (!IsPlainScriptName(name)) {
        engine::Log::Warning("Camera clip name '" + name + "' is not a plain file name");
        return nullptr;
    }
    const std::string file = folder + "/" + name + ".anim.json";
    std::ifstream in;
    // With no folder the stream stays closed and the asset folders are tried; otherwise "walk"
    // would be opened as "/walk.anim.json".
    if (!folder.empty())
        in.open(file, std::ios::binary);
    std::string text;
    std::string source = file;
    if (in.is_open()) {
        std::ostringstream read;
        read << in.rdbuf();
        text = read.str();
    } else if (engine::ContentAssetRef asset = engine::AssetFolders::Load(name, {".anim.json"})) {
        // A chapter played from its archives finds its clips there.
        text = asset->bytes;
        source = asset->name;
    } else {
        std::string where = engine::AssetFolders::Where();
        // Adds the scene's folder to the message only if the list does not already mention it.
        if (!folder.empty() && where.find(folder) == std::string::npos)
            where = folder + ", " + where;
        engine::Log::Warning("Camera clip '" + name + "' not found: no " + name + ".anim.json in " + where);
        return nullptr;
    }
    std::string error;
    std::optional<engine::AnimationClip> clip = engine::AnimationClip::FromJson(text, error);
    if (!clip) {
        engine::Log::Error("Camera clip " + source + ": " + error);
        return nullptr;
    }
    // The file name is what scripts call it, whatever name the file gives itself.
    clip->name = name;
    // Map entries stay put as others are added, so the pointer stays valid. Failures are not
    // stored: the next call for that name searches and logs again.
    return &clips.insert_or_assign(name, std::move(*clip)).first->second;
}
