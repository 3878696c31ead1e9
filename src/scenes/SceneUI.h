#pragma once
// Shorthands for the widgets of the screens built in code: labels, pictures and labelled buttons with
// the game's fonts. They make objects and set their look; wiring stays with the caller.

#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/RichTextLabel.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Image;
class RectTransform;
}  // namespace engine

// A label that lets the pointer through.
engine::RichTextLabel* makeLabel(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                                 engine::Rect rect, float fontSize, engine::Color color,
                                 engine::TextAlignment alignment = engine::TextAlignment::Middle);
// A picture that lets the pointer through; an empty sprite draws a flat rectangle in its colour.
engine::Image* makeImage(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                         engine::Rect rect, std::string sprite, engine::Color color = engine::Color::White());
// The default font family with its bold face as the regular one.
engine::FontFamily boldFamily();
// A button with its picture and a bold white label filling it; returns the label.
engine::RichTextLabel* makeButton(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                                  engine::Rect rect, const std::string& sprite,
                                  std::function<void()> onClick);
// Keeps the label's text inside `room`: a text that needs more is drawn smaller than `fontSize`.
void fitLabelText(engine::RichTextLabel& label, float fontSize, engine::Vec2 room);
// A label that lets the pointer through, centred in its rectangle, with its text.
engine::RichTextLabel* addLabel(engine::Engine& engine, engine::GameObject* parent, const std::string& name,
                                engine::Rect rect, const std::string& text, float size, engine::Color color);
// A UI object placed by its anchors, pivot and anchored position, as the menu states move it.
engine::GameObject* anchoredObject(engine::Engine& engine, const std::string& name,
                                   engine::GameObject* parent, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                                   engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size);
engine::RectTransform* rectOf(engine::GameObject* object);
// The springy press every menu button gives.
void addPressBounce(engine::Button& button);
