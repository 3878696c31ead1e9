/*
 * Keeps the program's table of command kinds and does the out-of-line part of reading and
 * describing script values. Kinds come in through add, usually while static objects are being
 * built, and are then looked up by name or listed in name order. Readers share a ReadContext: a
 * refusal stores its message there and passes false up through the callers, while a warning is
 * appended to a list and reading goes on. The Schema, Json and Doc functions turn the same field
 * tables into text, so what is described follows what is read.
 */
#include "game/story/CommandRegistry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "engine/HexDigits.h"
#include "engine/Log.h"

namespace {

// The map's keys are views of the names inside the listed kinds. Each kind is held by pointer, so
// growing the list moves neither the kind nor its name, and views and handed-out pointers stay
// good.
struct Kinds {
    std::vector<std::unique_ptr<CommandRegistry::Kind>> list;
    std::unordered_map<std::string_view, const CommandRegistry::Kind*> byName;
};

Kinds& kinds() {
    // Built on first use, because REGISTER_COMMAND runs during static initialisation, where the
    // order between source files is not fixed; a plain global might not exist yet when the first
    // kind registers.
    static Kinds k;
    return k;
}

// The shortest text that reads back as the same number.
std::string numberText(double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Kept apart from the double version on purpose: 0.1f prints as 0.1 here, but widened to double
// first it would print as 0.10000000149011612.
std::string floatText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads [x, y] or [x, y, z] into `out`, keeping what is not given.
bool readNumbers(JsonValue v, float* out, std::size_t minCount, std::size_t maxCount, ReadContext& ctx) {
    const std::string shape = minCount == maxCount ? "an array of " + std::to_string(minCount) + " numbers"
                                                   : "an array of " + std::to_string(minCount) + " or " +
                                                         std::to_string(maxCount) + " numbers";
    const std::size_t count = v.IsArray() ? v.Size() : 0;
    if (!v.IsArray() || count < minCount || count > maxCount)
        return ctx.Refuse("must be " + shape);
    // A refusal part way leaves earlier elements already written to `out`, so callers pass a local
    // array and copy it to the field only on success.
    return v.ForEachElement([&](JsonValue item, std::size_t index) {
        ctx.path.push_back({{}, static_cast<int>(index)});
        double d;
        if (!field_detail::readScriptNumber(item, d, ctx))
            return false;
        out[index] = static_cast<float>(d);
        ctx.path.pop_back();
        return true;
    });
}

std::string numberSchema() {
    return R"({"type": "number", "minimum": -1000000, "maximum": 1000000})";
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: "é" is the
// bytes C3 A9 and counts as 1.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

// Used by Size() when the parser's own count has reached its ceiling. ForEachElement walks the
// tape without asking for Size(), so the two cannot call each other in a circle.
std::size_t JsonValue::countElements() const {
    std::size_t size = 0;
    ForEachElement([&](JsonValue, std::size_t) {
        ++size;
        return true;
    });
    return size;
}

// Turns the current position into a diagnostic that can outlive the read. The field's name comes
// first, then the steps below it from outermost to innermost, so the caller must still have its
// steps on `path`.
ScriptDiagnostic ReadContext::Here(Severity severity, std::string text) const {
    ScriptDiagnostic d;
    d.severity = severity;
    d.file = std::string(file);
    d.rowPosition = rowPosition;
    d.rowID = rowID;
    d.rowIDKnown = rowPosition >= 0;
    d.commandIndex = commandIndex;
    if (commandType)
        d.commandType = commandType;
    if (!fieldName.empty())
        d.field.push_back(engine::JsonPathStep::Key(fieldName));
    // An index of 0 or more marks a list element; -1 marks a record member, named by its key.
    for (const Step& step : path)
        d.field.push_back(step.index >= 0 ? engine::JsonPathStep::Element(step.index)
                                          : engine::JsonPathStep::Key(step.key));
    d.text = std::move(text);
    return d;
}

bool ReadContext::Refuse(const char* message) {
    error = message;
    return false;
}

void ReadContext::Warn(const char* text) const {
    Warn(std::string(text));
}

void ReadContext::Warn(std::string text) const {
    // Without a list to collect them, warnings are dropped and reading goes on as usual.
    if (!diagnostics)
        return;
    diagnostics->push_back(Here(Severity::Warning, std::move(text)));
    diagnostics->back().atKey = true;
}

namespace field_detail {

std::string rangeText(const FieldSpec& spec, bool whole) {
    return std::string(whole ? "a whole number" : "a number") + " from " + numberText(spec.minimum) + " to " +
           numberText(spec.maximum);
}

// Expects a schema that is one JSON object ending in its closing brace. With Between(0, 1),
// {"type": "number", "minimum": -1000000, "maximum": 1000000} loses both old bounds and becomes
// {"type": "number", "minimum": 0, "maximum": 1}.
std::string withRange(std::string schema, const FieldSpec& spec) {
    if (!spec.ranged)
        return schema;
    // Numbers' own bounds give way to the field's, which are narrower.
    for (const char* key : {"minimum", "maximum"}) {
        const std::string marker = std::string(", \"") + key + "\": ";
        if (auto at = schema.find(marker); at != std::string::npos) {
            auto end = schema.find_first_of(",}", at + marker.size());
            // Erases from the comma before the key up to the next comma or brace, which stays, so
            // the rest is still well-formed.
            schema.erase(at, end - at);
        }
    }
    schema.pop_back();  // the closing brace
    return schema + ", \"minimum\": " + numberText(spec.minimum) +
           ", \"maximum\": " + numberText(spec.maximum) + "}";
}

}  // namespace field_detail

std::string FieldType<float>::Schema() {
    return numberSchema();
}

std::string FieldType<float>::Json(const float& value) {
    return floatText(value);
}

std::string FieldType<double>::Json(const double& value) {
    return numberText(value);
}

std::string FieldType<int>::Schema() {
    return R"({"type": "integer", "minimum": -2147483648, "maximum": 2147483647})";
}

namespace field_detail {

// Called once readScriptNumber has found the number out of bounds, with its absolute value, so
// whatever is not too large must be too near 0: 2000000 gets the first message, 0.0000001 the
// second.
bool refuseNumber(double size, ReadContext& ctx) {
    if (!(size <= kLargestScriptNumber))
        return ctx.Refuse("must be a number from -1000000 to 1000000");
    return ctx.Refuse("must be 0 or at least 0.000001 in size");
}

bool refuseWhole(JsonValue v, ReadContext& ctx) {
    // Tells a wrong type from a wrong size: 2.5 and "3" are not whole numbers, while 3000000000 is
    // one but does not fit an int. 3.0 also counts as not whole, since the parser stores it as a
    // double.
    if (!v.IsInteger())
        return ctx.Refuse("must be a whole number");
    return ctx.Refuse("must be a whole number from -2147483648 to 2147483647");
}

bool longTextFits(std::string_view text, ReadContext& ctx) {
    // readText comes here only when the bytes exceed the limit, which need not mean too many
    // characters: 20000 bytes of two-byte letters are 10000 characters and pass.
    const std::size_t count = characterCount(text);
    if (count <= kLongestScriptText)
        return true;
    // Keeps the message from quoting the whole overlong text.
    ctx.showValue = false;
    return ctx.Refuse("is " + std::to_string(count) + " characters long; the most is " +
                      std::to_string(kLongestScriptText));
}

}  // namespace field_detail

std::string FieldType<std::string_view>::Schema() {
    // The number here repeats kLongestScriptText; the two must change together, or editors and the
    // loader will disagree.
    return R"({"type": "string", "maxLength": 16384})";
}

// Writes `out` only on success, so a refused colour leaves the field as it was. Without alpha
// digits the colour is opaque.
bool ParseColor(std::string_view text, engine::Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    float parts[4] = {1, 1, 1, 1};
    // Each step of two takes the digit pair after the '#': "#FF8000" stops after three pairs and
    // gives 1, 128/255, 0 and alpha 1.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = engine::HexDigitValue(text[i + 1]), lo = engine::HexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

bool FieldType<engine::Color>::Read(JsonValue v, engine::Color& out, ReadContext& ctx) {
    std::string_view s;
    if (!v.GetString(s) || !ParseColor(s, out))
        return ctx.Refuse("must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return true;
}

std::string FieldType<engine::Color>::Schema() {
    return R"({"type": "string", "pattern": "^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"})";
}

std::string FieldType<engine::Color>::Json(const engine::Color& value) {
    // Clamping keeps each part to two hex digits, so the text always fits the buffer; 0.5 becomes
    // 127.5, rounds to 128 and prints as 80.
    auto byte = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\"#%02X%02X%02X%02X\"", byte(value.r), byte(value.g), byte(value.b),
                  byte(value.a));
    return buffer;
}

bool FieldType<engine::Vec2>::Read(JsonValue v, engine::Vec2& out, ReadContext& ctx) {
    float n[2] = {0, 0};
    if (!readNumbers(v, n, 2, 2, ctx))
        return false;
    out = {n[0], n[1]};
    return true;
}

std::string FieldType<engine::Vec2>::Schema() {
    return R"({"type": "array", "items": )" + numberSchema() + R"(, "minItems": 2, "maxItems": 2})";
}

std::string FieldType<engine::Vec2>::Json(const engine::Vec2& value) {
    std::string json = "[";
    json += floatText(value.x);
    json += ", ";
    json += floatText(value.y);
    return json + "]";
}

bool FieldType<engine::Vec3>::Read(JsonValue v, engine::Vec3& out, ReadContext& ctx) {
    // With two numbers z becomes 0, whatever the field held before: [3, 4] reads as 3, 4, 0.
    float n[3] = {0, 0, 0};
    if (!readNumbers(v, n, 2, 3, ctx))
        return false;
    out = {n[0], n[1], n[2]};
    return true;
}

std::string FieldType<engine::Vec3>::Schema() {
    return R"({"type": "array", "items": )" + numberSchema() + R"(, "minItems": 2, "maxItems": 3})";
}

std::string FieldType<engine::Vec3>::Json(const engine::Vec3& value) {
    std::string json = "[";
    for (float part : {value.x, value.y, value.z}) {
        json += json.size() > 1 ? ", " : "";
        json += floatText(part);
    }
    return json + "]";
}

bool FieldType<ScriptRef>::Read(JsonValue v, ScriptRef& out, ReadContext& ctx) {
    std::string_view name;
    if (!v.GetString(name))
        return ctx.Refuse("must be a script name");
    // Copied to the arena because the parsed text is valid only while the script is being read.
    out.name = ctx.arena->Copy(name);
    out.script = nullptr;
    // The address of `out` is kept until references are resolved, so the object holding it must
    // not move before then. The place is recorded now, as the context moves on. An empty name is
    // not queued and its script stays null.
    if (ctx.scriptRefs && !out.name.empty())
        ctx.scriptRefs->push_back({&out, ctx.Here(Severity::Error, "")});
    return true;
}

std::string FieldType<ScriptRef>::Schema() {
    return R"({"type": "string", "pattern": "^([A-Za-z0-9_][A-Za-z0-9_.-]*)?$"})";
}

// Fields whose keys are absent keep the values the record already had. `record` must point to the
// type the field table was made for, since the readers cast it back unchecked.
bool ReadRecord(JsonValue v, void* record, std::span<const FieldSpec> fields, ReadContext& ctx) {
    if (!v.IsObject())
        return ctx.Refuse("must be an object");
    std::uint64_t seen = 0;
    std::size_t next = 0;
    return v.ForEachMember([&](std::string_view key, JsonValue value) {
        ctx.path.push_back({key, -1});
        // Members usually come in the order of the table: the one after the last found is tried first.
        auto it = next < fields.size() && SameKey(fields[next].name, key)
                      ? fields.begin() + static_cast<std::ptrdiff_t>(next)
                      : std::find_if(fields.begin(), fields.end(),
                                     [&](const FieldSpec& f) { return SameKey(f.name, key); });
        // After an unknown key this lies past the end, so the following key goes through the full
        // search.
        next = static_cast<std::size_t>(it - fields.begin()) + 1;
        if (it == fields.end()) {
            ctx.Warn("is not a field of this record; it is ignored");
        } else {
            const auto bit = std::uint64_t{1} << (static_cast<std::size_t>(it - fields.begin()) % 64);
            if (seen & bit)
                ctx.Warn("is given twice; the last one counts");
            seen |= bit;
            // Returns without popping the step, so that `path` still leads to the refused value.
            if (!it->read(*it, value, record, ctx))
                return false;
        }
        ctx.path.pop_back();
        return true;
    });
}

std::string RecordDoc(std::span<const FieldSpec> fields) {
    std::string doc = "{";
    for (std::size_t i = 0; i < fields.size(); ++i)
        doc += (i ? ", " : "") + std::string(fields[i].name) + ": " + fields[i].doc();
    return doc + "}";
}

std::string RecordSchema(std::span<const FieldSpec> fields) {
    std::string schema = R"({"type": "object", "properties": {)";
    for (std::size_t i = 0; i < fields.size(); ++i)
        schema += (i ? ", " : "") + engine::QuoteJson(fields[i].name) + ": " + fields[i].schema(fields[i]);
    // Stricter than ReadRecord, which only warns about unknown keys: an editor marks them as
    // errors.
    return schema + R"(}, "additionalProperties": false})";
}

std::string RecordJson(const void* record, std::span<const FieldSpec> fields) {
    std::string json = "{";
    for (std::size_t i = 0; i < fields.size(); ++i)
        json +=
            (i ? ", " : "") + engine::QuoteJson(fields[i].name) + ": " + fields[i].json(fields[i], record);
    return json + "}";
}

const FieldSpec* CommandRegistry::Kind::FindField(std::string_view key) const {
    const int index = FieldIndex(key);
    return index < 0 ? nullptr : &fields[static_cast<std::size_t>(index)];
}

// The first registration of a name wins; a second is logged and discarded.
bool CommandRegistry::add(Kind kind) {
    auto& k = kinds();
    if (k.byName.contains(kind.name)) {
        engine::Log::Error("Command kind '" + kind.name + "' is registered twice");
        return false;
    }
    k.list.push_back(std::make_unique<Kind>(std::move(kind)));
    const Kind* stored = k.list.back().get();
    // The key must view the stored kind's name, not the parameter's: `kind` has been moved from
    // and dies when this function returns.
    k.byName.emplace(stored->name, stored);
    return true;
}

const CommandRegistry::Kind* CommandRegistry::Find(std::string_view name) {
    auto& k = kinds();
    auto it = k.byName.find(name);
    return it == k.byName.end() ? nullptr : it->second;
}

std::vector<const CommandRegistry::Kind*> CommandRegistry::Kinds() {
    std::vector<const Kind*> list;
    for (auto& kind : kinds().list)
        list.push_back(kind.get());
    // Registration order depends on how the program was put together; sorting by name gives the
    // same listing each time.
    std::sort(list.begin(), list.end(), [](const Kind* a, const Kind* b) { return a->name < b->name; });
    return list;
}

std::vector<std::string> CommandRegistry::Names() {
    std::vector<std::string> names;
    for (const Kind* kind : Kinds())
        names.push_back(kind->name);
    return names;
}
