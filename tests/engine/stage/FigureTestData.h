#pragma once
// A skeleton figure shared by the figure tests: three layers declared out of draw order, an idle bob
// ("smile") that loops, a short one-shot ("angry") and two skins.

namespace engine::testdata {

inline constexpr const char* SkeletonFigureJson = R"({
    "id": "mira",
    "characterName": "Mira",
    "kind": "SkeletonVNCharacter",
    "layers": [
        {"name": "hair", "sprite": "mira/hair", "offset": [0, 2], "order": 2},
        {"name": "face", "sprite": "mira/face", "offset": [0, 1.5], "order": 1},
        {"name": "body", "sprite": "mira/body", "offset": [0, 0]}
    ],
    "animations": {
        "smile": {"duration": 2, "loop": true, "tracks": {
            "body": [{"time": 0, "offset": [0, 0]}, {"time": 1, "offset": [0, 0.1], "scale": 1.02},
                     {"time": 2, "offset": [0, 0]}]
        }},
        "angry": {"loop": false, "tracks": {
            "face": [{"time": 0, "offset": [0, 0]}, {"time": 0.5, "offset": [0.2, 0], "alpha": 0.5}],
            "body": [{"time": 0, "offset": [0, -0.1]}]
        }}
    },
    "skins": {
        "school": {"body": "mira/body_school"},
        "casual": {"body": "mira/body_casual", "hair": "mira/hair_tied"}
    },
    "defaultSkin": "school",
    "defaultAnimation": "smile"
})";

}  // namespace engine::testdata
