#pragma once
// The sliding notice bar: a short text that needs no answer slides down from the top of the screen and
// leaves by itself 5 s (real time) later. Notices are not queued: a new one replaces the text at once,
// and every notice's own hide still fires 5 s after it was shown. Heights are the anchored heights of
// the bar's and the icon's rectangles in UI units.

#include <string>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "game/core/Singleton.h"

namespace engine {
class RectTransform;
class RichTextLabel;
}  // namespace engine

class NotificationBar : public Singleton<NotificationBar> {
public:
    static constexpr float BarHiddenHeight = 264;
    static constexpr float BarShownHeight = 95;
    static constexpr float IconHiddenHeight = 100;
    static constexpr float IconShownHeight = -55;
    static constexpr float ShownSeconds = 5;

    engine::Handle<engine::RichTextLabel> TextLabel;
    engine::Handle<engine::RectTransform> BGRect;
    engine::Handle<engine::RectTransform> IconRect;

    void ShowText(const std::string& content);
    // ShowText on the service.
    static void ShowNotification(const std::string& content);

    // Raised with the text of every notice shown.
    engine::Event<const std::string&> NoticeShown;

protected:
    void Start() override;

private:
    void show();
    void hide();
};
