#include "engine/audio/AudioClipLibrary.h"

#include "engine/AssetFolders.h"

#include <map>
#include <string>

#include "engine/Engine.h"

namespace engine {

namespace {

using ClipTable = std::map<std::string, AudioClipRef, std::less<>>;

ClipTable& table() {
    static ClipTable clips;
    // Registered on first use: a static initialiser in this archive member could be dropped by the linker.
    static const bool registered = (ProcessState::RegisterReset([] { table().clear(); }), true);
    (void)registered;
    return clips;
}

}  // namespace

void AudioClipLibrary::Register(AudioClipRef clip) {
    if (!clip || clip->name.empty())
        return;
    std::string name = clip->name;
    table().insert_or_assign(std::move(name), std::move(clip));
}

AudioClipRef AudioClipLibrary::Find(std::string_view name) {
    ClipTable& clips = table();
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
}

AudioClipRef AudioClipLibrary::Resolve(std::string_view name) {
    if (name.empty())
        return nullptr;
    if (AudioClipRef found = Find(name))
        return found;
    // A sound with no file plays nothing.
    if (!AssetFolders::CheckSound(name))
        return nullptr;
    AudioClipRef made = MakeAudioClip(std::string(name));
    table().emplace(std::string(name), made);
    return made;
}

void AudioClipLibrary::Clear() {
    table().clear();
}

}  // namespace engine
