#pragma once
// Forward declarations of the menu's classes, so that headers include little.

template <class T>
class BaseUIState;
class BaseUI;
class BookSelect;
class ChapterList;
class MainMenu;
class MenuUI;
class SettingPanel;
class Tutorial;
class UIState_Main_Main;
class UIState_Main_Setting;
