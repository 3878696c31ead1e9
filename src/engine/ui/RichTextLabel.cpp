/*
 * Turns marked-up UTF-8 text into character records, lines and vertex meshes, one mesh per
 * combination of bold and italic. Setters mostly just raise a dirty level; LateUpdate() and the
 * getters for counts, text and meshes call refresh(), which runs the stages that level needs.
 * shape() parses tags and stores characters with their metrics in shaped, layout() breaks lines
 * and places quads, and applyColors() fills the vertex colours. The order matters because each
 * stage reads what the one before it stored. The result is info; drawn is a copy whose vertices
 * SetMeshVertices() may replace.
 */
#include "engine/ui/RichTextLabel.h"

#include <algorithm>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// A word may overhang the width by rounding noise without wrapping.
constexpr float kWrapTolerance = 0.001f;
// parseTag() rejects an absolute size above this, while shape() clamps a percentage size to it.
constexpr float kMaxTagSize = 2048;
constexpr int kTabSpaces = 4;
constexpr char32_t kReplacement = 0xFFFD;

enum class TagKind {
    Bold,
    EndBold,
    Italic,
    EndItalic,
    Underline,
    EndUnderline,
    Strikethrough,
    EndStrikethrough,
    Color,
    EndColor,
    Size,
    EndSize,
    Alpha,
    EndAlpha,
};

struct Tag {
    TagKind kind = TagKind::Bold;
    Color color;
    float size = 0;
    bool sizeIsPercent = false;
    float alpha = 1;
};

// Folds ASCII letters only and ignores the locale, so tag and colour names read the same
// everywhere.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two hex digits as 0..1.
bool parseHexByte(std::string_view s, float& out) {
    // Needs at least two characters, which both callers ensure by checking the length first. For
    // example, "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
    const int hi = hexDigit(s[0]);
    const int lo = hexDigit(s[1]);
    if (hi < 0 || lo < 0)
        return false;
    out = static_cast<float>(hi * 16 + lo) / 255.0f;
    return true;
}

struct NamedColor {
    std::string_view name;
    Color color;
};

constexpr NamedColor kNamedColors[] = {
    {"black", {0, 0, 0}},
    {"white", {1, 1, 1}},
    {"red", {1, 0, 0}},
    {"green", {0, 1, 0}},
    {"blue", {0, 0, 1}},
    {"yellow", {1, 1, 0}},
    {"orange", {1, 0.5f, 0}},
    {"purple", {0.627f, 0.125f, 0.941f}},
    {"grey", {0.5f, 0.5f, 0.5f}},
    {"gray", {0.5f, 0.5f, 0.5f}},
    {"pink", {1, 0.753f, 0.796f}},
    {"cyan", {0, 1, 1}},
    {"magenta", {1, 0, 1}},
};

bool parseColor(std::string_view s, Color& out) {
    if (!s.empty() && s[0] == '#') {
        // Takes six digits after the #, or eight when alpha is given: #FF8000 is red 1, green
        // about 0.502 and blue 0. A local holds the result so that a bad digit leaves out
        // untouched.
        if (s.size() != 7 && s.size() != 9)
            return false;
        Color c;
        if (!parseHexByte(s.substr(1, 2), c.r) || !parseHexByte(s.substr(3, 2), c.g) ||
            !parseHexByte(s.substr(5, 2), c.b))
            return false;
        if (s.size() == 9 && !parseHexByte(s.substr(7, 2), c.a))
            return false;
        out = c;
        return true;
    }
    for (const NamedColor& named : kNamedColors) {
        if (equalsIgnoringCase(s, named.name)) {
            out = named.color;
            return true;
        }
    }
    return false;
}

// Digits with an optional fraction, read without the locale.
bool parseNumber(std::string_view s, float& out) {
    if (s.empty())
        return false;
    double value = 0;
    // Zero means the decimal point has not come yet; after it, this is the weight of the last
    // digit read. In "12.5" the value grows to 12, the point sets the scale to 1, and the 5 lowers
    // it to 0.1 and adds 0.5. A second point, a sign, a space or an exponent fails, and so does a
    // point without digits.
    double scale = 0;
    bool digits = false;
    for (char c : s) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                scale /= 10;
                value += (c - '0') * scale;
            }
        } else {
            return false;
        }
    }
    out = static_cast<float>(value);
    return digits;
}

std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

// The markup between "<" and ">"; false when it is not a tag this label knows, or a known tag with a
// value it cannot read: either way the characters are shown as text.
bool parseTag(std::string_view content, Tag& tag) {
    struct Simple {
        std::string_view name;
        TagKind kind;
    };
    static constexpr Simple kSimple[] = {
        {"b", TagKind::Bold},          {"/b", TagKind::EndBold},          {"i", TagKind::Italic},
        {"/i", TagKind::EndItalic},    {"u", TagKind::Underline},         {"/u", TagKind::EndUnderline},
        {"s", TagKind::Strikethrough}, {"/s", TagKind::EndStrikethrough}, {"/color", TagKind::EndColor},
        {"/size", TagKind::EndSize},   {"/alpha", TagKind::EndAlpha},
    };
    // The first = splits the name from the value. Without one only the kSimple tags can match, so
    // a bare color or size is shown as text.
    const std::size_t eq = content.find('=');
    if (eq == std::string_view::npos) {
        for (const Simple& s : kSimple) {
            if (equalsIgnoringCase(content, s.name)) {
                tag.kind = s.kind;
                return true;
            }
        }
        return false;
    }
    const std::string_view name = content.substr(0, eq);
    const std::string_view value = unquote(content.substr(eq + 1));
    if (equalsIgnoringCase(name, "color")) {
        tag.kind = TagKind::Color;
        return parseColor(value, tag.color);
    }
    if (equalsIgnoringCase(name, "alpha")) {
        tag.kind = TagKind::Alpha;
        return value.size() == 3 && value[0] == '#' && parseHexByte(value.substr(1, 2), tag.alpha);
    }
    if (equalsIgnoringCase(name, "size")) {
        tag.kind = TagKind::Size;
        std::string_view number = value;
        // The percent sign comes off before the number is read, so 50% leaves a size of 50 with
        // the flag set. Zero is refused in both forms.
        tag.sizeIsPercent = !number.empty() && number.back() == '%';
        if (tag.sizeIsPercent)
            number.remove_suffix(1);
        return parseNumber(number, tag.size) && tag.size > 0 &&
               (tag.sizeIsPercent || tag.size <= kMaxTagSize);
    }
    return false;
}

// One code point from UTF-8; a malformed sequence gives U+FFFD and skips one byte.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    // The caller must pass an i below s.size(), since the lead byte is read unchecked. That byte
    // gives the count of continuation bytes, the first bits of the value and the smallest value
    // that length may encode.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // The last byte needed is at i + extra, so a sequence cut off by the end of the text is
    // refused before any read past it.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 2 * 64 + 2 = 130,
        // then 130 * 64 + 44 = 8364, which is U+20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses values written with more bytes than they need, such as C0 80 for 0, and also UTF-16
    // surrogates and values beyond the Unicode range.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// Reverses decodeUtf8() for the values it returns. U+00E9 takes two bytes: C0 | 3 = C3 from the
// high bits and 80 | 29 = A9 from the low six, all in hex.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A blank character still gets a record and a quad, but the quad has no area, kerning skips it,
// and at the end of a line it adds nothing to the width.
bool isBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Where a line may end; a no-break space is blank but holds its words together.
bool isBreakable(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x200B || c == 0x3000;
}

// The sum is used as an index into materialCounts and the meshes, so the four combinations must
// give distinct values below TextMaterialCount.
int materialOf(bool bold, bool italic) {
    return (bold ? static_cast<int>(TextMaterial::Bold) : 0) +
           (italic ? static_cast<int>(TextMaterial::Italic) : 0);
}

// Centred alignments have no test of their own: layout() centres a line that is neither left nor
// right, and the text block when it is neither top nor bottom.
bool alignsLeft(TextAlignment a) {
    return a == TextAlignment::TopLeft || a == TextAlignment::MiddleLeft || a == TextAlignment::BottomLeft;
}

bool alignsRight(TextAlignment a) {
    return a == TextAlignment::TopRight || a == TextAlignment::MiddleRight || a == TextAlignment::BottomRight;
}

bool alignsTop(TextAlignment a) {
    return a == TextAlignment::TopLeft || a == TextAlignment::Top || a == TextAlignment::TopRight;
}

bool alignsBottom(TextAlignment a) {
    return a == TextAlignment::BottomLeft || a == TextAlignment::Bottom || a == TextAlignment::BottomRight;
}

}  // namespace

Event<RichTextLabel*>& RichTextLabel::TextChanged() {
    // One event serves all labels, and a listener tells them apart by the pointer it is given.
    static Event<RichTextLabel*> event;
    return event;
}

void RichTextLabel::SetText(std::string value) {
    if (value == text)
        return;
    text = std::move(value);
    // Marked before the event goes out, so a listener that asks for counts or meshes gets those of
    // the new text.
    markDirty(Dirty::Glyphs);
    TextChanged().Invoke(this);
}

void RichTextLabel::SetFontSize(float size) {
    size = std::max(size, 0.0f);
    if (size == fontSize)
        return;
    fontSize = size;
    markDirty(Dirty::Glyphs);
}

void RichTextLabel::SetLineSpacing(float spacing) {
    if (spacing == lineSpacing)
        return;
    lineSpacing = spacing;
    // Glyph metrics do not depend on spacing, alignment or wrapping, so these setters keep the
    // shaped characters and redo only their placement.
    markDirty(Dirty::Layout);
}

void RichTextLabel::SetAlignment(TextAlignment value) {
    if (value == alignment)
        return;
    alignment = value;
    markDirty(Dirty::Layout);
}

void RichTextLabel::SetEnableWordWrapping(bool wrap) {
    if (wrap == wordWrapping)
        return;
    wordWrapping = wrap;
    markDirty(Dirty::Layout);
}

FontFamily RichTextLabel::Font() {
    // An unset font is filled in on first use. This needs no dirty mark, because shape() gets its
    // family through this method too.
    if (!font.IsSet())
        font = FontLibrary::Shared().DefaultFamily();
    return font;
}

void RichTextLabel::SetFont(FontFamily family) {
    if (!family.IsSet()) {
        Log::Error("RichTextLabel: a font family without a regular face was ignored");
        return;
    }
    if (family == font)
        return;
    font = family;
    markDirty(Dirty::Glyphs);
}

void RichTextLabel::SetMaxVisibleCharacters(int count) {
    count = std::max(count, 0);
    if (count == maxVisibleCharacters)
        return;
    maxVisibleCharacters = count;
    // Only vertex colours depend on the count. Lines are broken over the whole text, so raising
    // the count reveals characters without moving them.
    markDirty(Dirty::Colors);
}

void RichTextLabel::ForceMeshUpdate() {
    // A layout is enough to overwrite drawn from info, which discards vertices given to
    // SetMeshVertices(). The text is parsed again only if it was already marked for that.
    markDirty(Dirty::Layout);
    refresh();
}

int RichTextLabel::CharacterCount() {
    refresh();
    return info.characterCount;
}

int RichTextLabel::VisibleCharacterCount() {
    refresh();
    return std::min(info.characterCount, maxVisibleCharacters);
}

int RichTextLabel::LineCount() {
    refresh();
    return info.lineCount;
}

float RichTextLabel::PreferredHeight() {
    refresh();
    return preferredHeight;
}

std::string RichTextLabel::VisibleText() {
    // This call refreshes, so shaped is current in the loop below. The result has no accepted tags
    // but keeps blanks and line breaks, which count as characters.
    const int count = VisibleCharacterCount();
    std::string out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        appendUtf8(out, shaped[static_cast<std::size_t>(i)].character);
    return out;
}

const TextInfo& RichTextLabel::GetTextInfo() {
    refresh();
    return info;
}

const std::vector<MeshInfo>& RichTextLabel::DrawMeshes() {
    refresh();
    return drawn;
}

void RichTextLabel::SetMeshVertices(int materialIndex, const std::vector<Vec3>& vertices) {
    // This does not refresh: the sizes are checked against drawn as the last refresh left it. Take
    // the vertices from a getter that refreshes and hand them back before changing the label,
    // because the next layout replaces them.
    if (materialIndex < 0 || materialIndex >= static_cast<int>(drawn.size())) {
        Log::Error("RichTextLabel: no material " + std::to_string(materialIndex));
        return;
    }
    std::vector<Vec3>& target = drawn[static_cast<std::size_t>(materialIndex)].vertices;
    if (vertices.size() != target.size()) {
        Log::Error("RichTextLabel: " + std::to_string(vertices.size()) + " vertices given for material " +
                   std::to_string(materialIndex) + ", which has " + std::to_string(target.size()));
        return;
    }
    target = vertices;
    ++meshVersion;
}

void RichTextLabel::LateUpdate() {
    refresh();
}

void RichTextLabel::markDirty(Dirty level) {
    // Keeps the strongest level asked for since the last refresh, so a colour change cannot cancel
    // a pending reshape. This relies on the Dirty values being ordered by how much work they ask
    // for.
    dirty = std::max(dirty, level);
}

Rect RichTextLabel::currentRect() const {
    // Without a rect the label has no width to wrap at and lays out from its own origin.
    if (const auto* rt = gameObject()->GetComponent<RectTransform>())
        return rt->LocalRect();
    return {};
}

// Brings info and drawn up to date, and stops early when nothing has changed. The local rectangle
// depends on size and pivot but not on position, so moving a label causes no layout.
void RichTextLabel::refresh() {
    // Neither the rect nor the colour tells the label when it changes, so both are compared here.
    const Rect rect = currentRect();
    if (rect != laidOutRect) {
        laidOutRect = rect;
        markDirty(Dirty::Layout);
    }
    if (color != laidOutColor) {
        laidOutColor = color;
        markDirty(Dirty::Colors);
    }
    if (dirty == Dirty::None)
        return;
    const Dirty level = dirty;
    dirty = Dirty::None;
    if (level >= Dirty::Glyphs)
        shape();
    if (level >= Dirty::Layout)
        layout();
    applyColors();
    if (level >= Dirty::Layout) {
        // A new layout replaces drawn as a whole. A colour change copies only the colours, so
        // vertices set through SetMeshVertices() survive it, as during a character-by-character
        // reveal.
        drawn = info.meshInfo;
    } else {
        for (int m = 0; m < TextMaterialCount; ++m)
            drawn[static_cast<std::size_t>(m)].colors = info.meshInfo[static_cast<std::size_t>(m)].colors;
    }
    // Goes up with each change to drawn, here and in SetMeshVertices(), so comparing it with an
    // earlier value shows whether a copy is stale.
    ++meshVersion;
}

// Makes one pass over the text: an accepted tag changes the running style, and anything else
// becomes a character that stores a copy of that style. The later stages therefore need no markup.
// Tags left open last to the end of the text, and a closing tag without an opening one changes
// nothing.
void RichTextLabel::shape() {
    FontLibrary& fonts = FontLibrary::Shared();
    const FontFamily family = Font();
    shaped.clear();
    colorStack.clear();
    sizeStack.clear();
    materialCounts.fill(0);

    // Depths instead of flags let a tag nest in itself: after two opening b tags and one closing
    // tag the depth is 1, and the text stays bold.
    int boldDepth = 0, italicDepth = 0, underlineDepth = 0, strikeDepth = 0;
    // -1 means that no alpha tag is in force. Alpha does not nest: a new tag replaces the value,
    // and the closing tag clears it.
    float alpha = -1;
    float size = fontSize;

    // Line metrics come from the regular face so that a bold word does not change its line's height;
    // they are looked up again only when the size changes.
    float metricsSize = -1;
    float ascender = 0, descender = 0, lineHeight = 0;
    FontFaceId previousFace = -1;
    char32_t previous = 0;
    float previousSize = -1;

    const std::string_view s = text;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            // A second opening bracket found before a closing one makes the first plain text, so a
            // stray bracket cannot swallow the tag after it.
            const std::size_t end = s.find_first_of("<>", i + 1);
            Tag tag;
            if (end != std::string_view::npos && s[end] == '>' &&
                parseTag(s.substr(i + 1, end - i - 1), tag)) {
                switch (tag.kind) {
                    case TagKind::Bold:
                        ++boldDepth;
                        break;
                    case TagKind::EndBold:
                        boldDepth = std::max(0, boldDepth - 1);
                        break;
                    case TagKind::Italic:
                        ++italicDepth;
                        break;
                    case TagKind::EndItalic:
                        italicDepth = std::max(0, italicDepth - 1);
                        break;
                    case TagKind::Underline:
                        ++underlineDepth;
                        break;
                    case TagKind::EndUnderline:
                        underlineDepth = std::max(0, underlineDepth - 1);
                        break;
                    case TagKind::Strikethrough:
                        ++strikeDepth;
                        break;
                    case TagKind::EndStrikethrough:
                        strikeDepth = std::max(0, strikeDepth - 1);
                        break;
                    case TagKind::Color:
                        colorStack.push_back(tag.color);
                        break;
                    case TagKind::EndColor:
                        if (!colorStack.empty())
                            colorStack.pop_back();
                        break;
                    case TagKind::Size:
                        // Saves the outer size for the closing tag. A percentage refers to the
                        // label's font size, not to the enclosing tag: with a font size of 40, 50%
                        // gives 20 even inside another 50%.
                        sizeStack.push_back(size);
                        size = tag.sizeIsPercent ? std::min(fontSize * tag.size / 100.0f, kMaxTagSize)
                                                 : tag.size;
                        break;
                    case TagKind::EndSize:
                        if (!sizeStack.empty()) {
                            size = sizeStack.back();
                            sizeStack.pop_back();
                        }
                        break;
                    case TagKind::Alpha:
                        alpha = tag.alpha;
                        break;
                    case TagKind::EndAlpha:
                        alpha = -1;
                        break;
                }
                i = end + 1;
                continue;
            }
        }

        // Also reached for a bracket whose markup was refused. decodeUtf8() moves i on by at least
        // one byte, so the loop ends.
        const char32_t cp = decodeUtf8(s, i);
        ShapedCharacter& c = shaped.emplace_back();
        c.character = cp;
        c.blank = isBlank(cp);
        c.breakable = isBreakable(cp);
        c.bold = boldDepth > 0;
        c.italic = italicDepth > 0;
        c.underline = underlineDepth > 0;
        c.strikethrough = strikeDepth > 0;
        c.materialIndex = materialOf(c.bold, c.italic);
        // layout() sizes the meshes from these counts, so blanks must be counted too.
        ++materialCounts[static_cast<std::size_t>(c.materialIndex)];
        c.size = size;
        c.tagColor = !colorStack.empty();
        if (c.tagColor)
            c.color = colorStack.back();
        c.alphaOverride = alpha;

        if (size != metricsSize) {
            metricsSize = size;
            ascender = fonts.Ascender(family.regular, size);
            descender = fonts.Descender(family.regular, size);
            lineHeight = fonts.LineHeight(family.regular, size);
        }
        c.ascender = ascender;
        c.descender = descender;
        c.lineHeight = lineHeight;

        const FontFaceId face = family.Face(c.bold, c.italic);
        if (cp == '\n' || cp == '\r') {
            c.glyph = {};
        } else if (cp == '\t') {
            c.glyph = {};
            // A tab has a fixed width of four spaces in the current face and does not align to
            // columns.
            c.glyph.advance = fonts.GetGlyphMetrics(face, size, ' ').advance * kTabSpaces;
        } else {
            c.glyph = fonts.GetGlyphMetrics(face, size, cp);
        }
        // Kerning applies between glyphs of one face and size; markup between them does not matter.
        if (!c.blank && previous != 0 && face == previousFace && size == previousSize)
            c.kerning = fonts.Kerning(face, size, previous, cp);
        // A blank clears the left neighbour, so the first glyph after a space gets no kerning.
        previous = c.blank ? 0 : cp;
        previousFace = face;
        previousSize = size;
    }
    info.characterCount = static_cast<int>(shaped.size());
}

// Records the line from first to last. layout() must call it while origins still count from the
// line start, since the width is read from them. For the empty line after a final break, last is
// first - 1.
void RichTextLabel::finishLine(int first, int last) {
    LineInfo& line = info.lineInfo.emplace_back();
    line.firstCharacterIndex = first;
    line.characterCount = last - first + 1;
    const int lineNumber = static_cast<int>(info.lineInfo.size()) - 1;
    // The empty line after a final line break takes the metrics of that break.
    const int metricsFirst = line.characterCount > 0 ? first : first - 1;
    const int metricsLast = line.characterCount > 0 ? last : first - 1;
    for (int k = metricsFirst; k <= metricsLast; ++k) {
        const ShapedCharacter& c = shaped[static_cast<std::size_t>(k)];
        line.ascender = std::max(line.ascender, c.ascender);
        line.descender = std::min(line.descender, c.descender);
        line.height = std::max(line.height, c.lineHeight);
    }
    for (int k = first; k <= last; ++k)
        info.characterInfo[static_cast<std::size_t>(k)].lineNumber = lineNumber;
    // Finds the last character that is not blank, so trailing spaces do not shift centred or
    // right-aligned text.
    for (int k = last; k >= first; --k) {
        const ShapedCharacter& c = shaped[static_cast<std::size_t>(k)];
        if (!c.blank) {
            line.width = info.characterInfo[static_cast<std::size_t>(k)].origin + c.glyph.advance;
            break;
        }
    }
}

// Works in two passes. The first breaks the lines and measures them; the second places them,
// because the starting height needs the total of all lines and the left edge needs the finished
// line's width.
void RichTextLabel::layout() {
    const int count = static_cast<int>(shaped.size());
    info.characterInfo.resize(shaped.size());
    info.lineInfo.clear();
    info.meshInfo.resize(TextMaterialCount);
    drawn.resize(TextMaterialCount);

    // Line breaking: origins are relative to the line start until the lines are placed.
    const Rect rect = laidOutRect;
    const bool wrap = wordWrapping && rect.width > 0;
    int lineStart = 0;
    int lastBreak = -1;
    float x = 0;
    for (int i = 0; i < count;) {
        const ShapedCharacter& c = shaped[static_cast<std::size_t>(i)];
        CharacterInfo& ci = info.characterInfo[static_cast<std::size_t>(i)];
        if (c.character == '\n') {
            ci.origin = x;
            finishLine(lineStart, i);
            lineStart = i + 1;
            lastBreak = -1;
            x = 0;
            ++i;
            continue;
        }
        // The first character of a line has no left neighbour, so its kerning is dropped there.
        const float pen = x + (i > lineStart ? c.kerning : 0);
        const float end = pen + c.glyph.advance;
        // Spaces may overhang the edge; only other characters wrap. With a width of 100 and
        // advances of 10, seven letters, a space and a four-letter word put the word's third
        // letter at 110. The line then ends with the space at index 7, and the next one starts at
        // index 8.
        if (wrap && !c.breakable && i > lineStart && end > rect.width + kWrapTolerance) {
            // Break after the last space of the line, or inside a word that is wider than the line.
            if (lastBreak >= lineStart) {
                finishLine(lineStart, lastBreak);
                lineStart = lastBreak + 1;
            } else {
                finishLine(lineStart, i - 1);
                lineStart = i;
            }
            // Characters already passed on the new line hold origins from the old one, so they are
            // measured again. The i > lineStart test above leaves at least one character on a
            // line, so even a very narrow rectangle cannot stall the loop.
            i = lineStart;
            lastBreak = -1;
            x = 0;
            continue;
        }
        ci.origin = pen;
        x = end;
        if (c.breakable)
            lastBreak = i;
        ++i;
    }
    // After a final line break lineStart equals count, and this adds the empty last line. Empty
    // text has no lines at all.
    if (count > 0)
        finishLine(lineStart, count - 1);
    info.lineCount = static_cast<int>(info.lineInfo.size());

    // The extra gap is a multiple of the regular face's line height at the label's own size, so
    // size tags do not change it. For three lines of height 20 and a spacing of 0.5, the total is
    // 60 + 2 * 10 = 80.
    const float spacing = lineSpacing * FontLibrary::Shared().LineHeight(Font().regular, fontSize);
    float total = 0;
    for (const LineInfo& line : info.lineInfo)
        total += line.height;
    if (info.lineCount > 1)
        total += spacing * static_cast<float>(info.lineCount - 1);
    preferredHeight = total;

    // y points up and rect.y is the lower edge. With rect.y at -50, a height of 100 and a total of
    // 80, the text starts at 50 when aligned to the top, 30 to the bottom and 40 in the middle.
    float top = rect.y + rect.height;
    if (alignsBottom(alignment))
        top = rect.y + total;
    else if (!alignsTop(alignment))
        top = rect.y + rect.height / 2 + total / 2;

    for (int m = 0; m < TextMaterialCount; ++m) {
        MeshInfo& mesh = info.meshInfo[static_cast<std::size_t>(m)];
        const std::size_t vertexCount =
            static_cast<std::size_t>(materialCounts[static_cast<std::size_t>(m)]) * 4;
        mesh.vertices.resize(vertexCount);
        mesh.colors.resize(vertexCount);
        mesh.uvs.resize(vertexCount);
    }
    // The next free vertex of each mesh. Steps of four fill exactly the space reserved from
    // materialCounts, with the quads of a mesh in text order.
    std::array<int, TextMaterialCount> nextVertex{};

    for (LineInfo& line : info.lineInfo) {
        line.top = top;
        // Mixed sizes share one baseline, set by the largest ascender on the line.
        line.baseline = top - line.ascender;
        float left = rect.x;
        if (alignsRight(alignment))
            left = rect.x + rect.width - line.width;
        else if (!alignsLeft(alignment))
            left = rect.x + (rect.width - line.width) / 2;

        for (int k = line.firstCharacterIndex; k < line.firstCharacterIndex + line.characterCount; ++k) {
            const ShapedCharacter& c = shaped[static_cast<std::size_t>(k)];
            CharacterInfo& ci = info.characterInfo[static_cast<std::size_t>(k)];
            ci.character = c.character;
            ci.isVisible = !c.blank;
            ci.bold = c.bold;
            ci.italic = c.italic;
            ci.underline = c.underline;
            ci.strikethrough = c.strikethrough;
            ci.materialIndex = c.materialIndex;
            ci.pointSize = c.size;
            // Turns the offset from the line start into a label position. Adding to the stored
            // value works because the first pass has rewritten the origin of each character in
            // this same call.
            ci.origin += left;
            ci.advance = c.glyph.advance;
            ci.baseline = line.baseline;
            if (c.blank) {
                ci.bottomLeft = ci.topRight = {ci.origin, ci.baseline};
            } else {
                // The top edge is the baseline plus bearingY. With a baseline of 10, a bearingY of
                // 8 and a height of 11, the ink reaches from 7 to 18, so it dips below the
                // baseline.
                ci.bottomLeft = {ci.origin + c.glyph.bearingX,
                                 ci.baseline + c.glyph.bearingY - c.glyph.height};
                ci.topRight = {ci.bottomLeft.x + c.glyph.width, ci.baseline + c.glyph.bearingY};
            }

            int& next = nextVertex[static_cast<std::size_t>(c.materialIndex)];
            ci.vertexIndex = next;
            next += 4;
            MeshInfo& mesh = info.meshInfo[static_cast<std::size_t>(c.materialIndex)];
            const auto v = static_cast<std::size_t>(ci.vertexIndex);
            // The corners run lower left, upper left, upper right, lower right, and the uvs below
            // follow the same order with v at 1 on the top edge.
            mesh.vertices[v] = {ci.bottomLeft.x, ci.bottomLeft.y, 0};
            mesh.vertices[v + 1] = {ci.bottomLeft.x, ci.topRight.y, 0};
            mesh.vertices[v + 2] = {ci.topRight.x, ci.topRight.y, 0};
            mesh.vertices[v + 3] = {ci.topRight.x, ci.bottomLeft.y, 0};
            mesh.uvs[v] = {0, 0};
            mesh.uvs[v + 1] = {0, 1};
            mesh.uvs[v + 2] = {1, 1};
            mesh.uvs[v + 3] = {1, 0};
        }
        top -= line.height + spacing;
    }
}

void RichTextLabel::applyColors() {
    // A colour tag replaces the label's colour; an alpha tag replaces whichever alpha is in force.
    const int count = static_cast<int>(shaped.size());
    for (int k = 0; k < count; ++k) {
        const ShapedCharacter& c = shaped[static_cast<std::size_t>(k)];
        CharacterInfo& ci = info.characterInfo[static_cast<std::size_t>(k)];
        Color resolved = c.tagColor ? c.color : laidOutColor;
        if (c.alphaOverride >= 0)
            resolved.a = c.alphaOverride;
        // The record keeps the colour the character has when shown; beyond the visible limit only
        // its vertices get alpha 0.
        ci.color = resolved;
        ci.isWithinLimit = k < maxVisibleCharacters;
        if (!ci.isWithinLimit)
            resolved.a = 0;
        std::vector<Color>& colors = info.meshInfo[static_cast<std::size_t>(ci.materialIndex)].colors;
        const auto v = static_cast<std::size_t>(ci.vertexIndex);
        std::fill(colors.begin() + static_cast<std::ptrdiff_t>(v),
                  colors.begin() + static_cast<std::ptrdiff_t>(v + 4), resolved);
    }
}

}  // namespace engine
