#pragma once
// Forward declarations of the popup types, so headers that only pass them around include little.

class AlertPopup;
class ModalPopup;
class ModalPopupWithCancel;
class NotificationBar;
class Popup;
class PopupManager;
class PopupSource;
class PromptPopup;
struct PopupRequest;
