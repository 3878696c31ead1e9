#pragma once
// Builds the screens that outlive every scene, into the persistent set: the popup manager with its
// default popups (templates copied for each showing), the notification bar, the loading overlay and the
// ad networks' video. They are drawn above any scene: the loading overlay over the scene, popups over
// the overlay, notices over popups and an ad video over everything. Popups lie over the overlay because
// the flows that keep it up while they ask something (a retry after a failed save or server step, the
// download consent) need the answer; the overlay still keeps every press off the scene. Layout numbers
// are in the 1920 x 1080 canvas's units.

#include <string>

#include "engine/Engine.h"

namespace engine {
class GameObject;
}

class AdVideoView;
class ChapterModalPopup;
class LoadingBar;
class ModalPopup;
class NotificationBar;
class Popup;
class PopupManager;

struct PersistentOverlay {
    static constexpr int LoadingSortOrder = 400;
    static constexpr int PopupSortOrder = 500;
    static constexpr int NoticeSortOrder = 600;
    static constexpr int AdVideoSortOrder = 1100;

    PopupManager* popups = nullptr;
    NotificationBar* notices = nullptr;
    LoadingBar* loading = nullptr;
    AdVideoView* adVideo = nullptr;

    // Once per engine: a later call returns the screens already built.
    static PersistentOverlay Build(engine::Engine& engine);
    // The chapter popup of chapter selection, in the look of the two-button popup, with its number
    // badge and price; for a template copied for each showing.
    static ChapterModalPopup* BuildChapterPopup(engine::Engine& engine, engine::GameObject* parent);

    // Whether a popup, the loading overlay or an ad video swallows presses now, so that no tap reaches
    // the scene below: the rule the UI applies to pointer presses, for taps that arrive some other way
    // (keys, scripted taps).
    static bool CatchesTaps();
    // A two-button dialog in the overlay's look under `parent`, for a scene that places popups of its own.
    static ModalPopup* BuildModalPopup(engine::Engine& engine, engine::GameObject* parent,
                                       const std::string& name);
    // The popup showing now if a player could press its buttons: it has faded in and no ad video
    // covers it.
    static Popup* PressablePopup();
};
