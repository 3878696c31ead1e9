/*
 * Holds each trace event in a function-local static, built on the first call and returned by
 * reference from then on, so the code that raises an event and the code that listens to it meet at
 * the same object. Building on first use also makes an event usable during static initialisation,
 * whatever order the source files are initialised in. Text arguments are views, so a listener that
 * keeps one must copy it.
 */
#include "game/core/GameTrace.h"

namespace GameTrace {

engine::Event<std::string_view>& MenuStateChanged() {
    static engine::Event<std::string_view> event;
    return event;
}

engine::Event<std::int32_t, std::int32_t, std::string_view>& ChapterLaunched() {
    static engine::Event<std::int32_t, std::int32_t, std::string_view> event;
    return event;
}

engine::Event<std::string_view, float>& VolumeChanged() {
    static engine::Event<std::string_view, float> event;
    return event;
}

engine::Event<float, float>& VolumesSaved() {
    static engine::Event<float, float> event;
    return event;
}

engine::Event<bool>& NotificationSettingChanged() {
    static engine::Event<bool> event;
    return event;
}

engine::Event<std::int32_t, std::int32_t, std::string_view, std::string_view, bool>& GalleryThumbnail() {
    static engine::Event<std::int32_t, std::int32_t, std::string_view, std::string_view, bool> event;
    return event;
}

engine::Event<std::int32_t, bool, std::string_view>& TutorialHint() {
    static engine::Event<std::int32_t, bool, std::string_view> event;
    return event;
}

engine::Event<std::int32_t>& TutorialStage() {
    static engine::Event<std::int32_t> event;
    return event;
}

}  // namespace GameTrace
