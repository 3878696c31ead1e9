#pragma once
// Forward declarations of the UI toolkit's types, so that headers elsewhere can name them cheaply.

namespace engine {

class Button;
class Canvas;
class FadeGroup;
class Graphic;
class Image;
class InputDispatcher;
class InputField;
class RectTransform;
class ScrollView;
class Selectable;
class Slider;
class Toggle;
struct PointerEvent;

}  // namespace engine
