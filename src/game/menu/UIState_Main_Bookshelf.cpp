/*
 * Init loads one cover archive after another, adds a button for each and subscribes to the list's
 * taps. OnEnter slides the frame and the character strip in and turns isActive on after a delay;
 * until then taps, confirming and going back are ignored. A tap stores the chapter's save data in
 * selectedChapter, and updateConfirmButton shows or hides the button from that alone. OnExit
 * clears the selection and reverses the slides.
 */
#include "game/menu/UIState_Main_Bookshelf.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UITweens.h"
#include "game/account/BookList.h"
#include "game/account/PlayerAccount.h"
#include "game/affinity/AffinityBar.h"
#include "game/content/AssetBundleManager.h"
#include "game/content/Operation_LoadAssetBundle.h"
#include "game/menu/ChapterList.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuArchives.h"
#include "game/menu/MenuTweens.h"
#include "game/menu/MenuUI.h"
#include "game/menu/UIState_Main_Main.h"

namespace {

// Reads the parent's sizeDelta, and gives 0 when there is no parent or it has no rectangle.
float parentWidth(const engine::RectTransform& rect) {
    engine::GameObject* parent = rect.gameObject()->Parent();
    const auto* parentRect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    return parentRect ? parentRect->sizeDelta.x : 0.0f;
}

}  // namespace

std::string UIState_Main_Bookshelf::CoverName(const ChapterStatus& chapter) {
    const Progress progress = chapter.progressStatus();
    // All locked chapters of a book share one picture: chapter 2 of book 3 is "bk3_ch2" once
    // playable and "bk3_locked" before.
    if (progress == Progress::Locked || progress == Progress::NotAvailable)
        return "bk" + std::to_string(chapter.book_id) + "_locked";
    return "bk" + std::to_string(chapter.book_id) + "_ch" + std::to_string(chapter.chapter_id);
}

engine::Task UIState_Main_Bookshelf::Init(MenuUI* UI) {
    menuUI = UI;
    BookList* catalogue = BookList::Instance();
    if (!catalogue || !catalogue->category_list || catalogue->category_list->empty())
        co_return;
    // A copy: the catalogue may be replaced while the covers load.
    const std::vector<Book> books = catalogue->category_list->front().book_list;
    PlayerAccount* account = PlayerAccount::Instance();
    for (const Book& book : books) {
        const int chapters = std::min(book.released_chapter, MaxCovers);
        for (int c = 1; c <= chapters; ++c) {
            std::shared_ptr<ChapterStatus> status = account ? account->GetSaveData(book.book_id, c) : nullptr;
            // Without save data, a fresh status holding only the book and chapter numbers decides
            // which cover is used.
            const std::string cover =
                CoverName(status ? *status : ChapterStatus{.book_id = book.book_id, .chapter_id = c});
            std::shared_ptr<Operation_LoadAssetBundle> load;
            co_await menuarchives::doLoadWithRetry(CoverBundleFolder + cover, load);
            std::shared_ptr<engine::ContentArchive> archive = load->mainBundle();
            if (!archive->Contains(cover + ".png"))
                engine::Log::Warning("The cover archive '" + archive->Name() + "' holds no picture '" +
                                     cover + "'");
            // Looked up again after each load, since the list may have gone while the coroutine
            // was suspended.
            ChapterList* list = UI->ChapterList.Get();
            if (list) {
                CoverTemplate.sprite = archive->Contains(cover + ".png") ? cover : std::string();
                CoverTemplate.bookID = book.book_id;
                CoverTemplate.chapterID = c;
                list->AddChapter(CoverTemplate, -1);
            }
            // Each bundle is released once its button has been added, before the next cover is
            // loaded.
            AssetBundleManager::UnloadBundles(load->loadedBundle);
        }
    }
    if (ChapterList* list = UI->ChapterList.Get()) {
        // The list keeps this callback, so it holds a handle and does nothing once the state is
        // gone.
        engine::Handle<UIState_Main_Bookshelf> self(this);
        list->OnSelectedBook.Add([self](int book, int chapter) {
            if (self)
                self->SelectChapter(book, chapter);
        });
    }
}

void UIState_Main_Bookshelf::OnEnter(MenuUI* UI) {
    menuUI = UI;
    // The frame's slide ends at 0.2 + 0.4 = 0.6 seconds and the strip's at 0.5 + 0.6 = 1.1, so at
    // 1.2 seconds both are in place when input opens.
    menutweens::After(*this, ActivateDelaySeconds, [this] { isActive = true; });
    selectedChapter.reset();
    if (engine::RectTransform* frame = UI->ChapterListRect.Get()) {
        engine().Tweens().Kill(frame);
        // The open size must be read before the frame is collapsed below; it is the target of the
        // opening tween, and OnExit passes it on when closing.
        frameSize = frame->sizeDelta;
        frame->gameObject()->SetActive(true);
        // On a frame stretched across its parent, sizeDelta is added to the parent's width: for a
        // parent 1000 wide, -1000 leaves a width of 0.
        frame->sizeDelta = {-parentWidth(*frame), frameSize.y};
        engine::TweenSizeDelta(*frame, frameSize, FrameSeconds)
            .SetEase(engine::Ease::OutCubic)
            .SetDelay(FrameDelaySeconds);
    }
    if (engine::RectTransform* strip = UI->CharacterMenus.Get()) {
        engine().Tweens().Kill(strip);
        strip->anchoredPosition.x = StripHiddenX;
        strip->gameObject()->SetActive(true);
        engine::TweenAnchorPosX(*strip, 0, StripSeconds)
            .SetEase(engine::Ease::OutExpo)
            .SetDelay(StripDelaySeconds);
    }
    if (AffinityBar* bar = UI->affinityBar.Get())
        bar->Show(0);
}

void UIState_Main_Bookshelf::OnExit(MenuUI* UI) {
    menuUI = UI;
    isActive = false;
    selectedChapter.reset();
    // Stops what runs on this state itself, so that leaving before the activation delay is over
    // does not turn isActive on afterwards.
    engine().Tweens().Kill(this);
    if (engine::RectTransform* frame = UI->ChapterListRect.Get())
        menutweens::ResizeAndHide(*frame, {-parentWidth(*frame), frameSize.y}, FrameSeconds, frameSize);
    if (engine::RectTransform* strip = UI->CharacterMenus.Get()) {
        engine().Tweens().Kill(strip);
        engine::Handle<engine::RectTransform> closing(strip);
        // Taken before the slide starts and put back once the strip is hidden, so the strip does
        // not stay parked at StripHiddenX.
        const engine::Vec2 position = strip->anchoredPosition;
        engine::TweenAnchorPosX(*strip, StripHiddenX, StripSeconds)
            .SetEase(engine::Ease::OutExpo)
            .OnComplete([closing, position] {
                if (engine::RectTransform* s = closing.Get()) {
                    s->gameObject()->SetActive(false);
                    s->anchoredPosition = position;
                }
            });
    }
    if (AffinityBar* bar = UI->affinityBar.Get())
        bar->Hide();
    // The selection is empty by now, so this sends the confirm button away; it relies on menuUI
    // having been set above.
    updateConfirmButton();
}

void UIState_Main_Bookshelf::SelectChapter(int bookID, int ChapterID) {
    if (!isActive)
        return;
    PlayerAccount* account = PlayerAccount::Instance();
    // Stays null without an account or save data, and the confirm button then hides even if an
    // earlier tap had shown it.
    selectedChapter = account ? account->GetSaveData(bookID, ChapterID) : nullptr;
    if (selectedChapter)
        engine::Log::Info(ProgressName(selectedChapter->progressStatus()));
    updateConfirmButton();
}

void UIState_Main_Bookshelf::updateConfirmButton() {
    MenuUI* UI = menuUI.Get();
    engine::RectTransform* button = UI ? UI->ChapterConfirmButtonRect.Get() : nullptr;
    if (!button)
        return;
    // A hide may still be under way when another chapter is tapped; without this, two tweens would
    // drive the same position.
    engine().Tweens().Kill(button);
    if (selectedChapter) {
        if (engine::RichTextLabel* caption = UI->ChapterConfirmButtonText.Get())
            caption->SetText(std::string(ProgressName(selectedChapter->progressStatus())));
        button->gameObject()->SetActive(true);
        engine::TweenAnchorPosY(*button, ConfirmShownY, ConfirmSeconds);
    } else {
        // The button stays active until it has slid out, and the handle covers its being destroyed
        // in the meantime.
        engine::Handle<engine::RectTransform> hiding(button);
        engine::TweenAnchorPosY(*button, ConfirmHiddenY, ConfirmSeconds).OnComplete([hiding] {
            if (engine::RectTransform* b = hiding.Get())
                b->gameObject()->SetActive(false);
        });
    }
}

void UIState_Main_Bookshelf::ConfirmChapterSelection() {
    MenuUI* UI = menuUI.Get();
    // Does nothing during the opening delay, after OnExit, or while no chapter is selected.
    if (isActive && selectedChapter && UI && UI->MainMenu)
        UI->MainMenu->StartBook(selectedChapter);
}

void UIState_Main_Bookshelf::GoToMain() {
    if (MenuUI* UI = menuUI.Get(); isActive && UI)
        UI->ChangeState(UI->GetState<UIState_Main_Main>());
}
