#pragma once
// What a dialogue box is asked to show: an ordered list of loosely typed values (text, flag, number,
// colour, picture) that each box kind reads by position. The readers below answer a fallback for an entry
// that is missing or of another type, so a short or odd list never fails a box.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Math.h"

// A picture by asset name; two pictures are the same image when their names are equal.
struct Picture {
    std::string name;
    bool operator==(const Picture&) const = default;
};

// std::monostate stands for "none" (an IM message without an icon).
using DialogueValue = std::variant<std::monostate, std::string, bool, int, engine::Color, Picture>;
using DialogueContents = std::vector<DialogueValue>;

std::string ContentText(const DialogueContents& contents, std::size_t index);
bool ContentFlag(const DialogueContents& contents, std::size_t index, bool fallback = false);
int ContentNumber(const DialogueContents& contents, std::size_t index, int fallback = -1);
std::optional<engine::Color> ContentColor(const DialogueContents& contents, std::size_t index);
std::optional<Picture> ContentPicture(const DialogueContents& contents, std::size_t index);

// "#RRGGBBAA", each component 0..1 rounded to 8 bits.
std::string ColorToHex(engine::Color color);
// A JSON array for transcripts: text as strings, flags as true/false, numbers as numbers, colours as
// "#RRGGBBAA", pictures as their names and none as null.
std::string ContentsToJson(const DialogueContents& contents);
