#pragma once
// A text element that lays out UTF-8 text with markup (b, i, u, s, color, size, alpha) using real font
// metrics: word wrap at its rect's width, explicit line breaks, alignment, kerning, and a limit on how
// many characters are drawn. It produces per-character records and one quad buffer per face for a
// renderer to draw; it neither rasterises nor draws. Layout is lazy: it runs when a reader asks, on
// ForceMeshUpdate, or in LateUpdate when something changed.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAlignment {
    TopLeft,
    Top,
    TopRight,
    MiddleLeft,
    Middle,
    MiddleRight,
    BottomLeft,
    Bottom,
    BottomRight,
};

// Materials are the faces of the label's font family, always in this order.
enum class TextMaterial { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
inline constexpr int TextMaterialCount = 4;

// Positions are in the label's local units with the origin at its RectTransform's pivot, y up: the
// space of RectTransform::LocalRect, so RectTransform::LocalToCanvas maps them to the canvas.
struct CharacterInfo {
    char32_t character = 0;
    // False for spaces, line breaks and other blank characters only, whatever the visible limit.
    bool isVisible = false;
    // Among the first MaxVisibleCharacters() characters, so drawn.
    bool isWithinLimit = true;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int materialIndex = 0;
    // The first of its four vertices in its material's buffer.
    int vertexIndex = 0;
    int lineNumber = 0;
    float pointSize = 0;
    float origin = 0;   // pen position on the baseline
    float advance = 0;  // pen movement to the next character
    float baseline = 0;
    // The ink box; both corners sit on the pen position for a blank character.
    Vec2 bottomLeft;
    Vec2 topRight;
    Color color;
};

struct LineInfo {
    int firstCharacterIndex = 0;
    int characterCount = 0;
    float width = 0;  // pen extent without trailing blanks
    float top = 0;
    float baseline = 0;
    float height = 0;
    float ascender = 0;   // above the baseline, positive
    float descender = 0;  // below the baseline, negative
};

// One buffer per material. Every character of that material has four vertices in character order:
// bottom-left, top-left, top-right, bottom-right (vertices v and v + 2 are opposite corners).
struct MeshInfo {
    std::vector<Vec3> vertices;
    // The character's colour; alpha 0 past the visible limit.
    std::vector<Color> colors;
    // 0..1 over each glyph's own bitmap, for a renderer that draws glyph by glyph.
    std::vector<Vec2> uvs;
};

struct TextInfo {
    int characterCount = 0;
    int lineCount = 0;
    std::vector<CharacterInfo> characterInfo;
    std::vector<LineInfo> lineInfo;
    std::vector<MeshInfo> meshInfo;  // TextMaterialCount entries, indexed by TextMaterial
};

class RichTextLabel : public Graphic {
public:
    static constexpr int NoVisibleLimit = 99999;
    static constexpr float DefaultFontSize = 36;

    // Raised, with the label, whenever any label's text changes; layout settings, the rect and the
    // visible limit do not raise it.
    static Event<RichTextLabel*>& TextChanged();

    const std::string& Text() const { return text; }
    // Raises TextChanged when the text differs from the current one.
    void SetText(std::string value);

    float FontSize() const { return fontSize; }
    void SetFontSize(float size);
    // Extra space between lines, as a fraction of the line height at FontSize().
    float LineSpacing() const { return lineSpacing; }
    void SetLineSpacing(float spacing);
    TextAlignment Alignment() const { return alignment; }
    void SetAlignment(TextAlignment value);
    bool EnableWordWrapping() const { return wordWrapping; }
    void SetEnableWordWrapping(bool wrap);
    // The faces in FontLibrary::Shared(); the default family until set.
    FontFamily Font();
    void SetFont(FontFamily family);

    // How many characters are drawn, counted as CharacterCount() counts them. Negative reads as 0.
    int MaxVisibleCharacters() const { return maxVisibleCharacters; }
    void SetMaxVisibleCharacters(int count);

    // Lays out now, even when nothing changed, and resets the drawn vertices to their rest positions.
    void ForceMeshUpdate();

    // Characters laid out for the current text, markup excluded; each space and line break is one.
    int CharacterCount();
    int VisibleCharacterCount();
    int LineCount();
    // The height the current text needs at the current rect width: the lines' heights plus the spacing
    // between them. An empty text has no lines and needs 0.
    float PreferredHeight();
    // The text without markup, up to the visible limit.
    std::string VisibleText();

    // The rest layout, brought up to date first; the reference lives as long as the label.
    const TextInfo& GetTextInfo();

    // The buffers to draw: the rest layout, or what was last set over it since the last layout.
    const std::vector<MeshInfo>& DrawMeshes();
    // Replaces the drawn positions of one material; the count must match its buffer.
    void SetMeshVertices(int materialIndex, const std::vector<Vec3>& vertices);
    // Tells a renderer that the drawn buffers changed.
    void UpdateVertexData() { ++meshVersion; }
    // Moves on whenever the drawn buffers change.
    std::uint64_t MeshVersion() const { return meshVersion; }

protected:
    void LateUpdate() override;

private:
    // How much of the work has to be redone, each level including the ones below it.
    enum class Dirty { None, Colors, Layout, Glyphs };

    // A character with its glyph and markup resolved, kept between layouts of the same text.
    struct ShapedCharacter {
        char32_t character = 0;
        bool blank = false;
        bool breakable = false;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikethrough = false;
        bool tagColor = false;
        int materialIndex = 0;
        float size = 0;
        float kerning = 0;  // with the character before it
        float ascender = 0;
        float descender = 0;
        float lineHeight = 0;
        float alphaOverride = -1;
        Color color;
        GlyphMetrics glyph;
    };

    void markDirty(Dirty level);
    Rect currentRect() const;
    void refresh();
    void shape();
    void layout();
    void applyColors();
    void finishLine(int first, int last);

    std::string text;
    float fontSize = DefaultFontSize;
    float lineSpacing = 0;
    TextAlignment alignment = TextAlignment::TopLeft;
    bool wordWrapping = true;
    int maxVisibleCharacters = NoVisibleLimit;
    FontFamily font;

    Dirty dirty = Dirty::Glyphs;
    Rect laidOutRect;
    Color laidOutColor;
    float preferredHeight = 0;
    std::uint64_t meshVersion = 0;

    std::vector<ShapedCharacter> shaped;
    std::vector<Color> colorStack;
    std::vector<float> sizeStack;
    std::array<int, TextMaterialCount> materialCounts{};
    TextInfo info;
    std::vector<MeshInfo> drawn;
};

}  // namespace engine
