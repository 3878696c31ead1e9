#pragma once
// The one registry of command kinds. Each kind registers its class name, a one-line summary, whether it
// ends its row, and its fields: key, type, meaning, default and how to read it. The script loader reads
// every command through it, the command reference and the JSON Schema of scripts are made from it, and
// the lint pass finds each kind's rules (registered beside it with REGISTER_LINT) by its name. A kind
// registers itself with REGISTER_COMMAND in its own source file, so new kinds never touch the loader.

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/JsonText.h"
#include "engine/Math.h"
#include "game/story/Command.h"
#include "game/story/ScriptArena.h"
#include "game/story/ScriptDiagnostic.h"

class DialogueScript;

// A reference from a command to another script by name, resolved once the whole script has loaded.
struct ScriptRef {
    std::string_view name;
    DialogueScript* script = nullptr;
};

// A script reference met while loading, with the place it was met for messages.
struct PendingScriptRef {
    ScriptRef* ref;
    ScriptDiagnostic place;
};

// Compares keys in the loader's inner loops: lengths first, then whole words (the first and the last
// overlap for lengths that are not a multiple), without a library call or a byte loop.
[[gnu::always_inline]] inline bool SameKey(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    const char* p = a.data();
    const char* q = b.data();
    auto same = [&]<class Word>(Word, std::size_t at) {
        Word x, y;
        std::memcpy(&x, p + at, sizeof x);
        std::memcpy(&y, q + at, sizeof y);
        return x == y;
    };
    if (n >= 8) {
        for (std::size_t at = 0; at + 8 < n; at += 8)
            if (!same(std::uint64_t{}, at))
                return false;
        return same(std::uint64_t{}, n - 8);
    }
    if (n >= 4)
        return same(std::uint32_t{}, 0) && same(std::uint32_t{}, n - 4);
    return n == 0 || (p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1]);
}

// A value of a parsed script, valid while the script is being read. It reads the parser's tape (the
// document as the validating parser lays it out, one 64-bit word per value, a type letter in the top
// byte) directly: walking a chapter's hundred thousand fields through the element API's iterators is a
// third of the load.
class JsonValue {
public:
    // The root value of a parsed document.
    static JsonValue Root(const simdjson::dom::document& document) { return JsonValue(&document, 1); }

    bool IsNull() const { return type() == 'n'; }
    bool IsString() const { return type() == '"'; }
    bool IsArray() const { return type() == '['; }
    bool IsObject() const { return type() == '{'; }
    bool IsInteger() const { return type() == 'l' || type() == 'u'; }
    bool GetString(std::string_view& out) const {
        if (!IsString())
            return false;
        const std::uint8_t* at = document->string_buf.get() + (word() & kPayload);
        std::uint32_t length;
        std::memcpy(&length, at, sizeof length);
        out = {reinterpret_cast<const char*>(at + sizeof length), length};
        return true;
    }
    bool GetBool(bool& out) const {
        if (type() != 't' && type() != 'f')
            return false;
        out = type() == 't';
        return true;
    }
    // Any number; whole numbers beyond a double's precision are rounded.
    bool GetNumber(double& out) const {
        switch (type()) {
            case 'd':
                std::memcpy(&out, &document->tape[index + 1], sizeof out);
                return true;
            case 'l':
                out = static_cast<double>(payload<std::int64_t>());
                return true;
            case 'u':
                out = static_cast<double>(payload<std::uint64_t>());
                return true;
            default:
                return false;
        }
    }
    // Whole numbers that fit in 64 signed bits only ('u' holds only those beyond).
    bool GetInt64(std::int64_t& out) const {
        if (type() != 'l')
            return false;
        out = payload<std::int64_t>();
        return true;
    }

    // Elements of an array; 0 for anything else.
    std::size_t Size() const {
        if (!IsArray())
            return 0;
        // The parser keeps counts up to 0xFFFFFF; longer arrays are counted.
        const std::size_t count = static_cast<std::size_t>((word() >> 32) & 0xFFFFFF);
        return count < 0xFFFFFF ? count : countElements();
    }
    // Calls f(JsonValue element, std::size_t index) for each element until f returns false; false when
    // this is not an array or f stopped.
    template <class F>
    bool ForEachElement(F&& f) const {
        if (!IsArray())
            return false;
        const std::uint32_t close = closing();
        std::size_t n = 0;
        for (std::uint32_t at = index + 1; at < close; at = after(at))
            if (!f(JsonValue(document, at), n++))
                return false;
        return true;
    }
    // Calls f(std::string_view key, JsonValue value) for each member until f returns false.
    template <class F>
    bool ForEachMember(F&& f) const {
        if (!IsObject())
            return false;
        const std::uint32_t close = closing();
        for (std::uint32_t at = index + 1; at < close; at = after(at + 1)) {
            std::string_view key;
            JsonValue(document, at).GetString(key);
            if (!f(key, JsonValue(document, at + 1)))
                return false;
        }
        return true;
    }

private:
    static constexpr std::uint64_t kPayload = 0x00FFFFFFFFFFFFFF;

    JsonValue(const simdjson::dom::document* document, std::uint32_t index)
        : document(document), index(index) {}
    // The word of the tape at `at` (this value's by default).
    std::uint64_t word() const { return word(index); }
    std::uint64_t word(std::uint32_t at) const { return document->tape[at]; }
    char type() const { return static_cast<char>(word() >> 56); }
    std::size_t countElements() const;
    template <class T>
    T payload() const {
        T value;
        std::memcpy(&value, &document->tape[index + 1], sizeof value);
        return value;
    }
    // The index of an array's or object's closing word.
    std::uint32_t closing() const { return static_cast<std::uint32_t>(word()) - 1; }
    // The index of the value after the one at `at`: containers hold the index after their end, numbers
    // take two words, everything else one.
    std::uint32_t after(std::uint32_t at) const {
        const std::uint64_t found = word(at);
        const char type = static_cast<char>(found >> 56);
        if (type == '[' || type == '{')
            return static_cast<std::uint32_t>(found);
        return at + 1 + (type == 'l' || type == 'u' || type == 'd');
    }

    // Two words, so that a value is passed in registers.
    const simdjson::dom::document* document;
    std::uint32_t index;
};

// What a reader needs besides the value: where texts and lists go, what went wrong, and where it is.
struct ReadContext {
    // One step below the field: an element of a list or a member of a record.
    struct Step {
        std::string_view key;
        int index = -1;
    };

    ScriptArena* arena = nullptr;
    // Set by a reader that refuses a value: "must be a number". The place is added by the loader.
    std::string error;
    // Whether the message about a refused value goes on with the value as written (", got "fast"").
    bool showValue = true;
    // Warnings met while reading, and references to other scripts to resolve afterwards.
    std::vector<ScriptDiagnostic>* diagnostics = nullptr;
    std::vector<PendingScriptRef>* scriptRefs = nullptr;
    // The place being read: readers of lists and records push their steps and pop them once read, so
    // after a refusal `path` leads to the refused value.
    std::string_view file;
    int rowPosition = -1;
    int rowID = 0;
    int commandIndex = -1;
    const char* commandType = nullptr;
    std::string_view fieldName;
    std::vector<Step> path;

    // A diagnostic at the value being read.
    ScriptDiagnostic Here(Severity severity, std::string text) const;
    // A warning about the name of the member being read (unknown, or given twice).
    void Warn(std::string text) const;
    bool Refuse(std::string message) {
        error = std::move(message);
        return false;
    }
    // The same for a fixed message, made out of line to keep the readers small.
    [[gnu::cold]] bool Refuse(const char* message);
    [[gnu::cold]] void Warn(const char* text) const;
};

// The bounds that every number of a script keeps to: nothing beyond a million, nothing nearer to 0
// than a millionth but 0 itself. Larger and smaller values only ever come from typing mistakes, and they
// turn positions and sizes into infinities.
constexpr double kLargestScriptNumber = 1e6;
constexpr double kSmallestScriptNumber = 1e-6;
// The longest text a field may hold, in characters.
constexpr std::size_t kLongestScriptText = 16384;

// How a field's value is read and described. Every member type a field may have specialises it with:
//   static bool Read(JsonValue, T& out, ReadContext&);
//   static std::string Doc();            the type as the reference shows it: "number", "colour"
//   static std::string Schema();         its JSON Schema
//   static std::string Json(const T&);   a value as JSON, for defaults
// A field may also name a codec of its own with the same members (asset names do).
template <class T>
struct FieldType;

namespace field_detail {

// The checks shared by the number and text readers. They are inline because every field of a chapter
// goes through one of them; the messages are made out of line, as they are rare.
bool refuseNumber(double size, ReadContext& ctx);
bool refuseWhole(JsonValue v, ReadContext& ctx);
bool longTextFits(std::string_view text, ReadContext& ctx);  // refuses the text when it does not

inline bool readScriptNumber(JsonValue v, double& out, ReadContext& ctx) {
    if (!v.GetNumber(out))
        return ctx.Refuse("must be a number");
    const double size = std::fabs(out);
    if (!(size <= kLargestScriptNumber) || (size != 0 && size < kSmallestScriptNumber))
        return refuseNumber(size, ctx);
    return true;
}

inline bool readText(JsonValue v, std::string_view& out, ReadContext& ctx) {
    if (!v.GetString(out))
        return ctx.Refuse("must be a string");
    // Only a long text can have too many characters; counting them is left to those.
    return out.size() <= kLongestScriptText || longTextFits(out, ctx);
}

}  // namespace field_detail

template <>
struct FieldType<float> {
    static bool Read(JsonValue v, float& out, ReadContext& ctx) {
        double d;
        if (!field_detail::readScriptNumber(v, d, ctx))
            return false;
        out = static_cast<float>(d);
        return true;
    }
    static std::string Doc() { return "number"; }
    static std::string Schema();
    static std::string Json(const float& value);
};
template <>
struct FieldType<double> {
    static bool Read(JsonValue v, double& out, ReadContext& ctx) {
        return field_detail::readScriptNumber(v, out, ctx);
    }
    static std::string Doc() { return "number"; }
    static std::string Schema() { return FieldType<float>::Schema(); }
    static std::string Json(const double& value);
};
template <>
struct FieldType<int> {
    static bool Read(JsonValue v, int& out, ReadContext& ctx) {
        std::int64_t i;
        if (!v.GetInt64(i) || i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return field_detail::refuseWhole(v, ctx);
        out = static_cast<int>(i);
        return true;
    }
    static std::string Doc() { return "whole number"; }
    static std::string Schema();
    static std::string Json(const int& value) { return std::to_string(value); }
};
template <>
struct FieldType<bool> {
    static bool Read(JsonValue v, bool& out, ReadContext& ctx) {
        return v.GetBool(out) || ctx.Refuse("must be true or false");
    }
    static std::string Doc() { return "true or false"; }
    static std::string Schema() { return R"({"type": "boolean"})"; }
    static std::string Json(const bool& value) { return value ? "true" : "false"; }
};
// Texts of shipped kinds live in the script's arena; an owned std::string works too, for kinds that
// keep their text elsewhere.
template <>
struct FieldType<std::string_view> {
    static bool Read(JsonValue v, std::string_view& out, ReadContext& ctx) {
        std::string_view text;
        if (!field_detail::readText(v, text, ctx))
            return false;
        out = ctx.arena->Copy(text);
        return true;
    }
    static std::string Doc() { return "text"; }
    static std::string Schema();
    static std::string Json(const std::string_view& value) { return engine::QuoteJson(value); }
};
template <>
struct FieldType<std::string> {
    static bool Read(JsonValue v, std::string& out, ReadContext& ctx) {
        std::string_view text;
        if (!field_detail::readText(v, text, ctx))
            return false;
        out.assign(text);
        return true;
    }
    static std::string Doc() { return "text"; }
    static std::string Schema() { return FieldType<std::string_view>::Schema(); }
    static std::string Json(const std::string& value) { return engine::QuoteJson(value); }
};
template <>
struct FieldType<engine::Color> {
    static bool Read(JsonValue v, engine::Color& out, ReadContext& ctx);
    static std::string Doc() { return "colour \"#RRGGBB\" or \"#RRGGBBAA\""; }
    static std::string Schema();
    static std::string Json(const engine::Color& value);
};
template <>
struct FieldType<engine::Vec2> {
    static bool Read(JsonValue v, engine::Vec2& out, ReadContext& ctx);
    static std::string Doc() { return "[x, y]"; }
    static std::string Schema();
    static std::string Json(const engine::Vec2& value);
};
template <>
struct FieldType<engine::Vec3> {
    static bool Read(JsonValue v, engine::Vec3& out, ReadContext& ctx);
    static std::string Doc() { return "[x, y] or [x, y, z]"; }
    static std::string Schema();
    static std::string Json(const engine::Vec3& value);
};
template <>
struct FieldType<ScriptRef> {
    static bool Read(JsonValue v, ScriptRef& out, ReadContext& ctx);
    static std::string Doc() { return "script name"; }
    static std::string Schema();
    static std::string Json(const ScriptRef& value) { return engine::QuoteJson(value.name); }
};

// A list kept in the script's arena.
template <class T>
struct FieldType<std::span<const T>> {
    static bool Read(JsonValue v, std::span<const T>& out, ReadContext& ctx) {
        if (!v.IsArray())
            return ctx.Refuse("must be an array");
        std::span<T> items = ctx.arena->MakeArray<T>(v.Size());
        const bool read = v.ForEachElement([&](JsonValue item, std::size_t index) {
            ctx.path.push_back({{}, static_cast<int>(index)});
            if (!FieldType<T>::Read(item, items[index], ctx))
                return false;
            ctx.path.pop_back();
            return true;
        });
        if (!read)
            return false;
        out = items;
        return true;
    }
    static std::string Doc() { return "array of " + FieldType<T>::Doc(); }
    static std::string Schema() { return R"({"type": "array", "items": )" + FieldType<T>::Schema() + "}"; }
    static std::string Json(const std::span<const T>& value) {
        std::string json = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            json += (i ? ", " : "") + FieldType<T>::Json(value[i]);
        return json + "]";
    }
};

// A list a kind keeps itself (its memory is its own, not the script's).
template <class T>
struct FieldType<std::vector<T>> {
    static bool Read(JsonValue v, std::vector<T>& out, ReadContext& ctx) {
        if (!v.IsArray())
            return ctx.Refuse("must be an array");
        std::vector<T> items(v.Size());
        const bool read = v.ForEachElement([&](JsonValue item, std::size_t index) {
            ctx.path.push_back({{}, static_cast<int>(index)});
            if (!FieldType<T>::Read(item, items[index], ctx))
                return false;
            ctx.path.pop_back();
            return true;
        });
        if (read)
            out = std::move(items);
        return read;
    }
    static std::string Doc() { return "array of " + FieldType<T>::Doc(); }
    static std::string Schema() { return R"({"type": "array", "items": )" + FieldType<T>::Schema() + "}"; }
    static std::string Json(const std::vector<T>& value) {
        std::string json = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            json += (i ? ", " : "") + FieldType<T>::Json(value[i]);
        return json + "]";
    }
};

// One field of a command or record: its key, meaning, codec and the member it fills. The member is kept
// as bytes and read back by the one function instantiated for its type, so reading a field is a plain
// call through a function pointer.
struct FieldSpec {
    std::string_view name;
    std::string_view meaning;
    bool (*read)(const FieldSpec& spec, JsonValue v, void* object, ReadContext& ctx) = nullptr;
    std::string (*doc)() = nullptr;
    std::string (*schema)(const FieldSpec& spec) = nullptr;
    std::string (*json)(const FieldSpec& spec, const void* object) = nullptr;
    // Bounds of a number field, inclusive; none unless Between() set them.
    bool ranged = false;
    double minimum = 0;
    double maximum = 0;
    alignas(std::max_align_t) unsigned char member[2 * sizeof(void*)] = {};

    // The same field with a range its numbers must keep to.
    FieldSpec Between(double lowest, double highest) const {
        FieldSpec ranged = *this;
        ranged.ranged = true;
        ranged.minimum = lowest;
        ranged.maximum = highest;
        return ranged;
    }
};

namespace field_detail {

template <class Owner, class T>
T Owner::*memberOf(const FieldSpec& spec) {
    T Owner::*member;
    std::memcpy(&member, spec.member, sizeof member);
    return member;
}

std::string rangeText(const FieldSpec& spec, bool whole);
std::string withRange(std::string schema, const FieldSpec& spec);

template <class Base, class Owner, class T, class Codec>
bool read(const FieldSpec& spec, JsonValue v, void* object, ReadContext& ctx) {
    T& out = static_cast<Owner&>(*static_cast<Base*>(object)).*memberOf<Owner, T>(spec);
    if (!Codec::Read(v, out, ctx))
        return false;
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        if (spec.ranged &&
            (static_cast<double>(out) < spec.minimum || static_cast<double>(out) > spec.maximum))
            return ctx.Refuse("must be " + rangeText(spec, std::is_integral_v<T>));
    }
    return true;
}

template <class Codec>
std::string schema(const FieldSpec& spec) {
    return withRange(Codec::Schema(), spec);
}

template <class Base, class Owner, class T, class Codec>
std::string json(const FieldSpec& spec, const void* object) {
    const Owner& owner = static_cast<const Owner&>(*static_cast<const Base*>(object));
    return Codec::Json(owner.*memberOf<Owner, T>(spec));
}

template <class Base, class Codec, class Owner, class T>
FieldSpec make(std::string_view name, T Owner::*member, std::string_view meaning) {
    static_assert(sizeof member <= sizeof(FieldSpec::member), "a member pointer must fit the field");
    static_assert(std::is_base_of_v<Base, Owner> || std::is_same_v<Base, Owner>);
    FieldSpec spec;
    spec.name = name;
    spec.meaning = meaning;
    spec.read = &read<Base, Owner, T, Codec>;
    spec.doc = &Codec::Doc;
    spec.schema = &schema<Codec>;
    spec.json = &json<Base, Owner, T, Codec>;
    std::memcpy(spec.member, &member, sizeof member);
    return spec;
}

template <class Codec, class T>
using CodecFor = std::conditional_t<std::is_void_v<Codec>, FieldType<T>, Codec>;

}  // namespace field_detail

// A field of a command kind: Field("delay", &LineEndCommand::delay, "seconds until the row ends"), or
// with a codec of its own: Field<PictureName>("image", &ChangeBackgroundImageCommand::image, "...").
template <class Codec = void, class Owner, class T>
FieldSpec Field(std::string_view name, T Owner::*member, std::string_view meaning = {}) {
    return field_detail::make<Command, field_detail::CodecFor<Codec, T>>(name, member, meaning);
}

// A field of a plain record inside a command (a jump map entry).
template <class Codec = void, class Owner, class T>
FieldSpec RecordField(std::string_view name, T Owner::*member, std::string_view meaning = {}) {
    return field_detail::make<Owner, field_detail::CodecFor<Codec, T>>(name, member, meaning);
}

// Reads a JSON object into a record by its field table; unknown keys are warned about and skipped.
bool ReadRecord(JsonValue v, void* record, std::span<const FieldSpec> fields, ReadContext& ctx);
std::string RecordDoc(std::span<const FieldSpec> fields);
std::string RecordSchema(std::span<const FieldSpec> fields);
std::string RecordJson(const void* record, std::span<const FieldSpec> fields);

bool ParseColor(std::string_view text, engine::Color& out);

enum class KindFlag {
    EndsRow,  // confirms its row, so the row needs no other line end
};

// What REGISTER_COMMAND takes, in any order: a summary text, flags and fields.
struct KindEntry {
    KindEntry(const char* summary) : summary(summary) {}
    KindEntry(KindFlag flag) : flag(flag), hasFlag(true) {}
    KindEntry(FieldSpec field) : field(field), hasField(true) {}

    const char* summary = nullptr;
    KindFlag flag{};
    bool hasFlag = false;
    FieldSpec field;
    bool hasField = false;
};

class CommandRegistry {
public:
    struct Kind {
        std::string name;
        std::string summary;
        bool endsRow = false;
        // Whether fast-forwarding leaves the command's effect behind (its kind overrides Skip).
        bool replaysOnSkip = false;
        // Whether its effect waits for its `delay` through the DelayableCommand base.
        bool delayable = false;
        Command* (*makeIn)(ScriptArena& arena) = nullptr;
        using Holder = std::unique_ptr<Command, void (*)(Command*)>;
        Holder (*make)() = nullptr;  // one on the heap, for its defaults
        // Whether destroying one does anything (members that own memory); when not, the script never
        // calls `destroy` for it.
        bool needsDestroy = true;
        void (*destroy)(Command* command) = nullptr;
        std::vector<FieldSpec> fields;

        const FieldSpec* FindField(std::string_view key) const;
        // -1 when there is no such field. Fields are usually written in the order they are registered, so
        // the one after the last found (`hint`) is tried first.
        int FieldIndex(std::string_view key, std::size_t hint = 0) const {
            const std::size_t count = fields.size();
            if (hint < count && SameKey(fields[hint].name, key))
                return static_cast<int>(hint);
            for (std::size_t i = 0; i < count; ++i)
                if (SameKey(fields[i].name, key))
                    return static_cast<int>(i);
            return -1;
        }
    };

    template <class T>
    static bool Register(std::string name, std::initializer_list<KindEntry> entries) {
        Kind kind;
        kind.name = std::move(name);
        kind.makeIn = [](ScriptArena& arena) -> Command* { return arena.Make<T>(); };
        // Made and freed as a T, whose destructor is not virtual.
        kind.make = [] {
            void* memory = ::operator new(sizeof(T), std::align_val_t(alignof(T)));
            return Kind::Holder(new (memory) T(), [](Command* command) {
                T* made = static_cast<T*>(command);
                made->T::~T();
                ::operator delete(made, std::align_val_t(alignof(T)));
            });
        };
        kind.needsDestroy = !std::is_trivially_destructible_v<T>;
        // Qualified: the object is a T exactly, so no virtual call is wanted.
        kind.destroy = [](Command* command) { static_cast<T*>(command)->T::~T(); };
        kind.replaysOnSkip = !std::is_same_v<decltype(&T::Skip), void (Command::*)(engine::Component&)>;
        kind.delayable = std::is_base_of_v<DelayableCommand, T>;
        for (const KindEntry& entry : entries) {
            if (entry.summary)
                kind.summary = entry.summary;
            if (entry.hasFlag && entry.flag == KindFlag::EndsRow)
                kind.endsRow = true;
            if (entry.hasField)
                kind.fields.push_back(entry.field);
        }
        return add(std::move(kind));
    }
    static const Kind* Find(std::string_view name);
    // Every kind, by name.
    static std::vector<const Kind*> Kinds();
    static std::vector<std::string> Names();

private:
    static bool add(Kind kind);
};

// Registers a command kind: REGISTER_COMMAND(LogCommand, "Writes its message to the log.",
// Field("message", &LogCommand::message, "the text written")).
#define REGISTER_COMMAND(Type, ...)                                                                   \
    namespace {                                                                                       \
    [[maybe_unused]] const bool registered_##Type = [] {                                              \
        return CommandRegistry::Register<Type>(#Type, std::initializer_list<KindEntry>{__VA_ARGS__}); \
    }();                                                                                              \
    }
