/*
 * Gives chapter selection and gallery tests a working menu that loads its archives from a local
 * server. SetUp points the settings at the server, prepares the archives, builds the screens and
 * popups, and then loads the catalogue and the account. The archives are not served until a test
 * calls publish; initMenuOnline then runs the states' set-ups to their end. After that, tests use
 * listed, button and tap to read the rows and press their buttons.
 */
#pragma once
// The small menu host of MenuFixture with the chapter selection and gallery states on it, their lists,
// frames, tabs and picker, the chapter popup and the default popups, a catalogue and a logged-in
// player, and a content server on loopback serving the "chapternames" and "cgthumbnail" archives.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "engine/net/LoopbackFrames.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/Toggle.h"
#include "game/account/BookList.h"
#include "game/account/GameConfig.h"
#include "game/account/PlayerAccount.h"
#include "game/content/ContentTestSupport.h"
#include "game/menu/ChapterList.h"
#include "game/menu/MenuFixture.h"
#include "game/menu/UIState_Main_ChapterSelect.h"
#include "game/menu/UIState_Main_Gallery.h"
#include "game/menu/UIState_Main_GallerySelect.h"
#include "game/popup/PopupManager.h"

class ChapterScreensFixture : public MenuFixture {
protected:
    contenttest::ContentServer server;
    contenttest::Content content;
    // The process ID and test name keep parallel runs from sharing cache or data folders. The name
    // can be read here because googletest builds the fixture while its test is current.
    std::filesystem::path root = std::filesystem::path(testing::TempDir()) /
                                 ("velorath_menu_" + std::to_string(::getpid()) + "_" +
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
    // This pointer and the five below are null until buildScreens and buildPopups set them during
    // SetUp.
    PopupManager* popups = nullptr;
    ChapterList* chapterList = nullptr;
    ChapterList* cgList = nullptr;
    UIState_Main_ChapterSelect* chapterSelect = nullptr;
    UIState_Main_Gallery* gallery = nullptr;
    UIState_Main_GallerySelect* picker = nullptr;
    PlayerAccount* account = PlayerAccount::Instance();

    // Chapters 1 and 5 alone have records, so the other chapters of book 1 show what happens
    // without a name.
    static constexpr const char* kNames = R"({"Names": [
        {"bookID": 1, "chapterID": 1, "Name": "Harbour", "Description": "Dusk at the pier."},
        {"bookID": 1, "chapterID": 5, "Name": "Lanterns", "Description": "The festival night."}]})";

    void SetUp() override {
        MenuFixture::SetUp();
        // Clears what an earlier run with the same process ID may have left, so that no old cached
        // archive stands in for a download.
        std::filesystem::remove_all(root);
        server.Start();
        engine::Settings settings;
        settings.Set("ASSETBUNDLE_SERVER_URL", server.BaseUrl());
        settings.Set("PLATFORM", "Android");
        settings.Set("CONTENT_CACHE_DIR", (root / "cache").string());
        settings.Set("CONTENT_DATA_DIR", (root / "data").string());
        settings.Set("HTTP_STALL_SECONDS", 30);
        engine::Settings::SetCurrent(settings);
        // This patch version and the platform above match the folder that publish fills,
        // "Android/1.0.3"; they have to change together.
        GameConfig::Instance()->ApplyJson(nlohmann::json{{"patch_version", "1.0.3"}});
        content.Add("chapternames", contenttest::pack({{"ChapterNames.json", kNames}}));
        // Each Dravo book has a clear and a blurred thumbnail, while the Iskor book has just the
        // blurred one.
        content.Add("cgthumbnail", contenttest::pack({{"cg_dravo_1_thumb.png", "p"},
                                                      {"cg_dravo_1_thumb_blur.png", "p"},
                                                      {"cg_dravo_2_thumb.png", "p"},
                                                      {"cg_dravo_2_thumb_blur.png", "p"},
                                                      {"cg_iskor_1_thumb_blur.png", "p"}}));

        // Screens come before popups, because buildPopups stores the chapter popup's template in
        // the chapterSelect state that buildScreens creates.
        buildScreens();
        buildPopups();
        loadCatalogue();
        loadAccount();
    }
    void TearDown() override {
        server.Stop();
        std::error_code ignored;
        // The error_code overload does not throw on a file error, so a folder that cannot be
        // removed does not keep the base TearDown from running.
        std::filesystem::remove_all(root, ignored);
        MenuFixture::TearDown();
    }

    // Book 1 has 12 chapters, all released, playable up to 5; the CG books of categories 3 and 6.
    void loadCatalogue() {
        // progress becomes chapter_id, the last playable chapter; chapters serves as both the
        // released and the total count.
        auto book = [](int id, int category, int chapters, int progress, const std::string& name) {
            return nlohmann::json{{"book_id", id},
                                  {"category_id", category},
                                  {"released_chapter", chapters},
                                  {"total_chapter", chapters},
                                  {"chapter_id", progress},
                                  {"book_name", name}};
        };
        // nlohmann::json turns a brace list of string-keyed pairs into an object and other lists
        // into an array, which is why a single book still sits in its own braces.
        BookList::Instance()->ApplyJson(nlohmann::json{
            {"category_list",
             {{{"category_id", 1}, {"book_list", {book(1, 1, 12, 5, "Harbour")}}},
              {{"category_id", 3},
               {"book_list", {book(31, 3, 1, 1, "cg_dravo_1"), book(32, 3, 1, 1, "cg_dravo_2")}}},
              {{"category_id", 6}, {"book_list", {book(61, 6, 1, 1, "cg_iskor_1")}}}}}});
    }
    // Chapters 1 to 4 completed, 5 under way; the second Dravo CG unlocked.
    void loadAccount() {
        nlohmann::json statuses = nlohmann::json::array();
        for (int c = 1; c <= 4; ++c)
            statuses.push_back({{"book_id", 1}, {"chapter_id", c}, {"is_completed_chapter", true}});
        // Chapter 5 has a chapter_index but no completed flag, which makes it the one to continue;
        // chapters from 6 on have no status record at all.
        statuses.push_back({{"book_id", 1}, {"chapter_id", 5}, {"chapter_index", 40}});
        account->ApplyAccountReply(nlohmann::json{
            {"user_id", "u1"},
            {"bookStatusData", statuses},
            {"bookDependencyData", {{{"dependency_key", "cg_dravo_2"}, {"dependency_value", "unlocked"}}}}});
    }

    // Can be called again: a test that removed an archive from the server gets it back this way.
    void publish() { content.Publish(server, "Android/1.0.3"); }

    // Runs the set-ups of the host's states to their end, letting loopback replies in.
    bool initMenuOnline() {
        engine::TaskRef init = ui->StartTask(ui->Init());
        // False means the set-ups had not ended within stepUntil's default of 3000 frames.
        return stepUntil([&] { return init.IsDone(); });
    }
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        return engine::StepUntilWithLoopback(harness, done, maxFrames);
    }

    engine::RichTextLabel* label(engine::GameObject* parent, const std::string& name) {
        return engine::CreateUIObject(eng, name, parent)->AddComponent<engine::RichTextLabel>();
    }
    // A button template whose picture names its style.
    ChapterButtonTemplate styled(const std::string& style) {
        ChapterButtonTemplate made;
        // style is captured by value, because the states keep this template and build buttons
        // after the call has returned. Naming the sprite after the style lets styleOf tell later
        // which template a button came from.
        made.button = engine::Template<ChapterButton>([this, style](engine::GameObject* parent) {
            engine::Button* button = engine::CreateButton(eng, style, parent, {0, 0, 280, 400});
            button->gameObject()->AddComponent<engine::FadeGroup>();
            auto* chapter = button->gameObject()->AddComponent<ChapterButton>();
            chapter->button = button;
            chapter->image = button->gameObject()->GetComponent<engine::Image>();
            chapter->image->sprite = style;
            chapter->chapterNumberLabel = label(button->gameObject(), "Number");
            chapter->chapterTitleLabel = label(button->gameObject(), "Title");
            return chapter;
        });
        return made;
    }
    static std::string styleOf(engine::GameObject* button) {
        return button->GetComponent<engine::Image>()->sprite;
    }
    // Gives one text for each remaining button, such as "bk1_ch5 open_b". Buttons queued for
    // destruction are left out, so a row can be read in the same frame in which it was cleared.
    // Every child has to carry an Image, which styleOf reads without a check.
    std::vector<std::string> listed(ChapterList* list) const {
        std::vector<std::string> out;
        for (const auto& child : list->gameObject()->Children())
            if (!child->IsDestroyQueued())
                out.push_back(child->Name() + " " + styleOf(child.get()));
        return out;
    }
    ChapterButton* button(ChapterList* list, const std::string& name) {
        engine::GameObject* found = list->gameObject()->Find(name);
        return found ? found->GetComponent<ChapterButton>() : nullptr;
    }
    void tap(ChapterList* list, const std::string& name) {
        ChapterButton* b = button(list, name);
        // A failure here leaves tap alone, not the calling test, which goes on.
        ASSERT_NE(b, nullptr) << name;
        b->button->onClick.Invoke();
    }

private:
    template <class P>
    P* popupRoot(engine::GameObject* parent, const std::string& name) {
        engine::GameObject* object = engine::CreateUIObject(eng, name, parent);
        object->AddComponent<engine::FadeGroup>()->alpha = 0;
        P* popup = object->AddComponent<P>();
        popup->titleLabel = label(object, "Title");
        popup->contentLabel = label(object, "Content");
        return popup;
    }
    void buildPopups() {
        engine::GameObject* popupCanvas = engine::CreateCanvas(eng, "PopupCanvas", 10);
        popups = popupCanvas->AddComponent<PopupManager>();
        popups->defaultAlertPopup = engine::Template<AlertPopup>([this](engine::GameObject* parent) {
            auto* popup = popupRoot<AlertPopup>(parent, "Alert");
            popup->buttonLabel = label(popup->gameObject(), "Button");
            return popup;
        });
        // The price object and price label stay unset here, so tests on this fixture show the
        // popup without them.
        chapterSelect->chapterPopupTemplate =
            engine::Template<ChapterModalPopup>([this](engine::GameObject* parent) {
                auto* popup = popupRoot<ChapterModalPopup>(parent, "ChapterPopup");
                popup->positiveButtonLabel = label(popup->gameObject(), "Yes");
                popup->negativeButtonLabel = label(popup->gameObject(), "No");
                popup->chapterNumberLabel = label(popup->gameObject(), "Number");
                return popup;
            });
    }
    void buildScreens() {
        engine::GameObject* host = ui->gameObject();
        chapterSelect = host->AddComponent<UIState_Main_ChapterSelect>();
        gallery = host->AddComponent<UIState_Main_Gallery>();
        picker = host->AddComponent<UIState_Main_GallerySelect>();

        engine::GameObject* layer = engine::CreateUIObject(eng, "ChapterSelectLayer", canvas);
        // The size given here is what the frame has again after the opening and after leaving. It
        // starts hidden, and chapter selection shows it on entry.
        engine::GameObject* frame = engine::CreateUIObject(eng, "ChapterListRect", layer, {1600, 500});
        frame->SetActive(false);
        ui->ChapterListRect = rectOf(frame);
        chapterList = engine::CreateUIObject(eng, "ChapterList", frame)->AddComponent<ChapterList>();
        // A thousand columns keep the chapters in one row. Chapter n sits at x = 254 + 309 * (n -
        // 1), so chapter 5 is at 1490, which is 1236 to the right of chapter 1.
        chapterList->grid = {.columns = 1000, .first = {254, 0}, .step = {309, 0}};
        ui->ChapterList = chapterList;
        ui->ChapterSelectTitle = rect("ChapterSelectTitle");
        // Two open styles make the choice between templates visible; chapter 5 gets open_b.
        chapterSelect->ChapterTemplates = {styled("open_a"), styled("open_b")};
        chapterSelect->CompletedTemplates = {styled("done")};
        chapterSelect->LockedTemplates = {styled("locked")};

        engine::GameObject* panel = engine::CreateUIObject(eng, "GalleryPanel", canvas);
        auto* panelGroup = panel->AddComponent<engine::FadeGroup>();
        panelGroup->alpha = 0;
        panel->SetActive(false);
        ui->GalleryPanel = panelGroup;
        cgList = engine::CreateUIObject(eng, "CGChapterList", panel)->AddComponent<ChapterList>();
        ui->CGChapterList = cgList;
        ui->CGSelect = rectOf(cgList->gameObject());
        gallery->ChapterTemplate = styled("thumb");
        // Sized so that the category ID is the index; slots 0 to 2 stay without a tab, and 3 to 7
        // are filled below.
        gallery->TabToggles.resize(8);
        for (int category = 3; category <= 7; ++category) {
            auto* tab = engine::CreateUIObject(eng, "Tab" + std::to_string(category), panel)
                            ->AddComponent<engine::Toggle>();
            gallery->TabToggles[category] = tab;
        }
        // Switched on without notifying and before bindTabs, so that building the screen does not
        // run a tab handler.
        gallery->TabToggles[3]->SetIsOnWithoutNotify(true);
        bindTabs();

        engine::GameObject* pickerObject = engine::CreateUIObject(eng, "GallerySelect", canvas);
        auto* pickerGroup = pickerObject->AddComponent<engine::FadeGroup>();
        pickerGroup->alpha = 0;
        pickerObject->SetActive(false);
        ui->GallerySelect = pickerGroup;
    }
    void bindTabs() {
        // The handle lets the listeners notice that the gallery is gone and do nothing instead of
        // calling into it.
        engine::Handle<UIState_Main_Gallery> g(gallery);
        using Op = void (UIState_Main_Gallery::*)(bool);
        // Order matters: entry 0 serves category 3 and entry 4 serves category 7, through category
        // - 3 below.
        const Op ops[] = {&UIState_Main_Gallery::DravoTabToggle, &UIState_Main_Gallery::MerrikTabToggle,
                          &UIState_Main_Gallery::BralenTabToggle, &UIState_Main_Gallery::IskorTabToggle,
                          &UIState_Main_Gallery::JorvekTabToggle};
        for (int category = 3; category <= 7; ++category)
            gallery->TabToggles[category]->onValueChanged.Add([g, op = ops[category - 3]](bool on) {
                if (g)
                    (g.Get()->*op)(on);
            });
    }
};
