/*
 * SetupSubgallery builds the row from the catalogue and the player's save data, using the names
 * Init loaded, and scrolls it to the furthest chapter that is not locked. OnEnter widens the frame
 * and sets isActive when that is done. A tap then goes from the list to SelectChapter, which keeps
 * the chapter's status and opens a popup, whose positive button leads to ConfirmChapterSelection
 * and on to the main menu's StartBook. OnExit clears isActive first, which blocks each of these
 * steps while the frame closes.
 */
#include "game/menu/UIState_Main_ChapterSelect.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"
#include "game/account/BookList.h"
#include "game/account/PlayerAccount.h"
#include "game/content/Operation_LoadAssetBundle.h"
#include "game/menu/BookSelect.h"
#include "game/menu/ChapterList.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuArchives.h"
#include "game/menu/MenuTweens.h"
#include "game/menu/MenuUI.h"
#include "game/menu/UIState_Main_Main.h"
#include "game/popup/PopupManager.h"

engine::Task UIState_Main_ChapterSelect::Init(MenuUI* UI) {
    menuUI = UI;
    // Subscribed before the first await, so the handler is in place even while the names are still
    // loading.
    if (ChapterList* list = UI->ChapterList.Get()) {
        engine::Handle<UIState_Main_ChapterSelect> self(this);
        list->OnSelectedBook.Add([self](int book, int chapter) {
            if (self)
                self->SelectChapter(book, chapter);
        });
    }
    std::shared_ptr<Operation_LoadAssetBundle> load;
    co_await menuarchives::doLoadWithRetry(ChapterNames::BundleName, load);
    std::string error;
    // Two failures end up in the same log line: an archive without the asset gives no text, and
    // text that does not parse fills in error. Either way chapterNames keeps its previous
    // contents.
    std::optional<std::string> text = menuarchives::ReadJson(load->mainBundle(), ChapterNames::AssetName);
    std::optional<ChapterNames> table = text ? ChapterNames::FromJson(*text, error) : std::nullopt;
    if (table)
        chapterNames = std::move(*table);
    else
        engine::Log::Error(std::string("The chapter names did not load, chapters show no names: ") +
                           (text ? error : "the archive holds no \"ChapterNames\""));
    if (BookSelect* carousel = UI->BookSelect.Get())
        carousel->HideAllImmediate();
}

// Returns a reference to one of the three member lists, not a copy; SetupSubgallery compares its
// address to tell locked chapters from the rest.
const std::vector<ChapterButtonTemplate>& UIState_Main_ChapterSelect::templatesFor(Progress progress) const {
    switch (progress) {
        case Progress::Unlocked:
        case Progress::Playing:
            return ChapterTemplates;
        case Progress::Completed:
            return CompletedTemplates;
        default:
            return LockedTemplates;
    }
}

void UIState_Main_ChapterSelect::SetupSubgallery(int bookID) {
    MenuUI* UI = menuUI.Get();
    const Category* category = menuarchives::LastCategory(CATEGORY_ID);
    // Leaving here, before ClearAll, keeps whatever the row already shows.
    if (!UI || !category)
        return;
    ChapterList* list = UI->ChapterList.Get();
    if (!list)
        return;
    list->ClearAll();
    float x = 0;
    PlayerAccount* account = PlayerAccount::Instance();
    for (const Book& book : category->book_list) {
        if (book.book_id != bookID)
            continue;
        // Counts all chapters of the book, not just the released ones, so those still to come
        // appear as buttons too.
        int chapters = book.total_chapter;
        if (chapters > MaxChapters) {
            engine::Log::Warning("Book " + std::to_string(book.book_id) + " claims " +
                                 std::to_string(chapters) + " chapters; the row lists the first " +
                                 std::to_string(MaxChapters));
            chapters = MaxChapters;
        }
        for (int c = 1; c <= chapters; ++c) {
            std::shared_ptr<ChapterStatus> status = account ? account->GetSaveData(book.book_id, c) : nullptr;
            // A chapter without save data takes the progress of a fresh status that holds only its
            // book and chapter numbers.
            const Progress progress =
                status ? status->progressStatus()
                       : ChapterStatus{.book_id = book.book_id, .chapter_id = c}.progressStatus();
            const std::vector<ChapterButtonTemplate>& templates = templatesFor(progress);
            // An empty list must be skipped before the modulo below, which would otherwise divide
            // by zero. With three styles, chapter 1 takes index 1, chapter 2 index 2 and chapter 3
            // index 0.
            if (templates.empty()) {
                engine::Log::Warning("No chapter button template for " + std::string(ProgressName(progress)) +
                                     " chapters; chapter " + std::to_string(c) + " is left out");
                continue;
            }
            // The templates are values: the copy made from this one keeps what is set here.
            ChapterButtonTemplate chapterTemplate = templates[static_cast<std::size_t>(c) % templates.size()];
            chapterTemplate.bookID = book.book_id;
            chapterTemplate.chapterID = c;
            chapterTemplate.chapterTextOverride.clear();
            chapterTemplate.chapterTitleText = chapterNames.getName(book.book_id, c);
            list->AddChapter(chapterTemplate, -1);
            // Each chapter that is not locked overwrites x, so the last one wins: if chapter 4 is
            // the furthest, x is -309 * 3 = -927, which moves the row left by three buttons. With
            // only locked chapters it stays 0.
            if (&templates != &LockedTemplates)
                x = -ButtonSpacing * static_cast<float>(c - 1);
        }
    }
    engine::Log::Info(std::to_string(static_cast<int>(x)));
    // The scroll runs after a delay, when the list may be gone, so it goes through a handle and
    // carries x by value.
    engine::Handle<ChapterList> row(list);
    menutweens::After(*this, RowScrollDelaySeconds, [row, x] {
        if (ChapterList* l = row.Get()) {
            // A list with a rectangle is placed by its anchored position, and one without by its
            // plain transform.
            if (auto* rect = l->gameObject()->GetComponent<engine::RectTransform>())
                rect->anchoredPosition.x = x;
            else
                l->gameObject()->transform.localPosition.x = x;
        }
    });
}

void UIState_Main_ChapterSelect::OnEnter(MenuUI* UI) {
    menuUI = UI;
    engine::Handle<UIState_Main_ChapterSelect> self(this);
    auto activate = [self] {
        if (self)
            self->isActive = true;
    };
    // The state becomes active after 1.1 + 0.4 = 1.5 seconds on both paths: when the frame's tween
    // completes, or by a timer of the same length when there is no frame.
    if (engine::RectTransform* frame = UI->ChapterListRect.Get()) {
        engine().Tweens().Kill(frame);
        // The full width has to be read before the frame is set to zero width below, as it is what
        // the tween opens to.
        const engine::Vec2 size = frame->sizeDelta;
        frame->gameObject()->SetActive(true);
        frame->sizeDelta = {0, size.y};
        engine::TweenSizeDelta(*frame, size, OpenSeconds)
            .SetEase(engine::Ease::OutCubic)
            .SetDelay(OpenDelaySeconds)
            .SetUpdate(true)
            .OnComplete(activate);
    } else {
        menutweens::After(*this, OpenDelaySeconds + OpenSeconds, activate);
    }
    // The title settles at 1 + 0.6 = 1.6 seconds, a tenth of a second after the row starts to take
    // taps.
    if (engine::RectTransform* title = UI->ChapterSelectTitle.Get())
        engine::TweenAnchorPosY(*title, TitleShownY, TitleInSeconds).SetDelay(TitleInDelaySeconds);
}

void UIState_Main_ChapterSelect::OnExit(MenuUI* UI) {
    menuUI = UI;
    // Cleared before the closing tweens start, so a tap or a popup button pressed while the frame
    // shrinks has no effect.
    isActive = false;
    if (engine::RectTransform* frame = UI->ChapterListRect.Get()) {
        engine::GameObject* parent = frame->gameObject()->Parent();
        const auto* parentRect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
        // A stretched parent can have a negative sizeDelta; taking the absolute value keeps the
        // target width below from turning positive.
        const float parentWidth = parentRect ? std::abs(parentRect->sizeDelta.x) : 0.0f;
        const engine::Vec2 size = frame->sizeDelta;
        menutweens::ResizeAndHide(*frame, {-parentWidth, size.y}, CloseSeconds, size);
    }
    if (engine::RectTransform* title = UI->ChapterSelectTitle.Get())
        engine::TweenAnchorPosY(*title, TitleHiddenY, TitleOutSeconds);
}

void UIState_Main_ChapterSelect::SelectChapter(int bookID, int chapterid) {
    engine::Log::Info("Selected" + std::to_string(bookID) + " " + std::to_string(chapterid));
    if (!isActive)
        return;
    PlayerAccount* account = PlayerAccount::Instance();
    // Read anew on every tap, so the popup reflects the progress as it is now, even if the row was
    // built earlier.
    selectedChapter = account ? account->GetSaveData(bookID, chapterid) : nullptr;
    if (!selectedChapter)
        return;
    const Progress progress = selectedChapter->progressStatus();
    engine::Log::Info(ProgressName(progress));
    const char* label = nullptr;
    // The progress picks only the wording of the positive button; all three cases go on to the
    // same popup and callback. Any other progress returns here and shows no popup.
    switch (progress) {
        case Progress::Unlocked:
            label = StartLabel;
            break;
        case Progress::Playing:
            label = ContinueLabel;
            break;
        case Progress::Completed:
            label = ReplayLabel;
            break;
        default:
            return;
    }
    PopupManager* popups = PopupManager::Instance();
    if (!popups) {
        engine::Log::Warning("No popup manager: the chapter popup cannot be shown");
        return;
    }
    // The popup may outlive this state, so its callback holds a handle and does nothing once the
    // state is gone.
    engine::Handle<UIState_Main_ChapterSelect> self(this);
    popups->ShowPopup(chapterPopupTemplate, ChapterModalPopup::parameter{
                                                .titleText = chapterNames.getName(bookID, chapterid),
                                                .contentText = chapterNames.getDescription(bookID, chapterid),
                                                .chapterID = ChapterButton::ChapterNumberText(chapterid),
                                                .positiveButtonLabel = label,
                                                .negativeButtonLabel = CancelLabel,
                                                .priceNumber = 0,
                                                .positiveCallback =
                                                    [self] {
                                                        if (self)
                                                            self->ConfirmChapterSelection();
                                                    },
                                                .negativeCallback = [] {},
                                            });
}

void UIState_Main_ChapterSelect::ConfirmChapterSelection() {
    MenuUI* UI = menuUI.Get();
    // Checked again because time passes between the tap and the popup's answer: the state may have
    // been left or the menu destroyed by then.
    if (!isActive || !selectedChapter || !UI || !UI->MainMenu)
        return;
    UI->MainMenu->StartBook(selectedChapter);
}

void UIState_Main_ChapterSelect::GoToMain() {
    // Ignored until the row has opened and again once the state is being left, so a second press
    // cannot ask for the change twice.
    if (MenuUI* UI = menuUI.Get(); isActive && UI)
        UI->ChangeState(UI->GetState<UIState_Main_Main>());
}
