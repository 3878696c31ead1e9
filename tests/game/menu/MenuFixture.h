/*
 * Builds the menu scene that the tests of this folder share and holds pointers to its parts. SetUp
 * puts the preference store in place, creates the objects and links them to MenuUI, but starts
 * nothing; a test may still change preferences or add states before it calls initMenu. That call
 * runs MenuUI's set-up as a task and steps the engine until it is done. The engine owns the
 * objects, so the raw pointers are valid only while the harness lives.
 */
#pragma once
// A fresh headless engine with a small menu host: MenuUI with the main and settings states, a carousel
// of three book buttons in a scroll view, three tutorial hints, the button panel, the side buttons and
// the title bar, and a memory store for the player's preferences.

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/KeyValueStore.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIBuilders.h"
#include "game/menu/BookSelect.h"
#include "game/menu/MenuUI.h"
#include "game/menu/Tutorial.h"
#include "game/menu/UIState_Main_Main.h"
#include "game/menu/UIState_Main_Setting.h"

class MenuFixture : public ::testing::Test {
protected:
    engine::Harness harness;
    // Members are initialised in the order they are declared, so harness must stay above this
    // reference.
    engine::Engine& eng = harness.engine();
    engine::MemoryKeyValueStore prefs;
    engine::GameObject* canvas = nullptr;
    MenuUI* ui = nullptr;
    UIState_Main_Main* mainState = nullptr;
    UIState_Main_Setting* settingState = nullptr;
    Tutorial* tutorial = nullptr;
    BookSelect* books = nullptr;

    void SetUp() override {
        // The preferences keep a pointer to a member of this fixture, which is why the store is in
        // place before any component is added.
        engine::PlayerPrefs::SetStore(&prefs);
        canvas = engine::CreateCanvas(eng, "Canvas");
        engine::GameObject* host = engine::CreateUIObject(eng, "MenuUI", canvas);
        ui = host->AddComponent<MenuUI>();
        // MenuUI sets its states up in component order, so the order of these calls is the order
        // of their set-up, and states a test adds come after both.
        mainState = host->AddComponent<UIState_Main_Main>();
        settingState = host->AddComponent<UIState_Main_Setting>();

        engine::GameObject* scrollObject = engine::CreateUIObject(eng, "Carousel", canvas);
        auto* scroll = scrollObject->AddComponent<engine::ScrollView>();
        engine::GameObject* content = engine::CreateUIObject(eng, "Content", scrollObject);
        scroll->content = content->GetComponent<engine::RectTransform>();
        books = scrollObject->AddComponent<BookSelect>();
        books->scroll = scroll;
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* button = engine::CreateUIObject(eng, "Book" + std::to_string(i + 1), content);
            // The buttons start in the carousel's own slots, so the layout matches what BookSelect
            // works with.
            rectOf(button)->anchoredPosition = BookSelect::Slot(i);
            books->BookButtonObjects.emplace_back(button->AddComponent<engine::FadeGroup>());
        }
        ui->BookSelect = books;

        tutorial = canvas->AddComponent<Tutorial>();
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* hint = engine::CreateUIObject(eng, "Hint" + std::to_string(i), canvas);
            // A hint starts both inactive and transparent. A test that finds it active with alpha
            // 1 therefore knows that the tutorial faded it in.
            hint->SetActive(false);
            auto* group = hint->AddComponent<engine::FadeGroup>();
            group->alpha = 0;
            tutorial->TutorialObjects.emplace_back(group);
        }
        mainState->tutorial = tutorial;

        ui->ButtonPanel = rect("ButtonPanel");
        ui->Backbutton = rect("Back");
        ui->Settingbutton = rect("Settings");
        ui->CharacterSelectTitle = rect("Title");
    }

    // Unhooks the store before prefs is destroyed with the fixture, or the preferences would keep
    // a dangling pointer.
    void TearDown() override { engine::PlayerPrefs::SetStore(nullptr); }

    // Creates a new object on each call, so it is no lookup: the same name twice gives two
    // objects.
    engine::RectTransform* rect(const std::string& name) {
        return rectOf(engine::CreateUIObject(eng, name, canvas));
    }
    static engine::RectTransform* rectOf(engine::GameObject* object) {
        return object->GetComponent<engine::RectTransform>();
    }
    // The index is not checked; the fixture has buttons 0 to 2, named Book1 to Book3.
    engine::RectTransform* bookRect(int i) { return rectOf(books->BookButtonObjects[i]->gameObject()); }
    engine::GameObject* bookObject(int i) { return books->BookButtonObjects[i]->gameObject(); }

    // Runs the host's set-up to its end.
    void initMenu() {
        engine::TaskRef init = ui->StartTask(ui->Init());
        // The limit of 10 makes a set-up that hangs fail here instead of stepping forever. A
        // failure returns from this helper only, not from the test.
        ASSERT_TRUE(harness.StepUntil([&] { return init.IsDone(); }, 10));
    }
};
