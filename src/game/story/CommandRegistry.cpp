#include "game/story/CommandRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/Log.h"

namespace {

struct Kinds {
    std::vector<std::unique_ptr<CommandRegistry::Kind>> list;
    std::unordered_map<std::string_view, const CommandRegistry::Kind*> byName;
};

Kinds& kinds() {
    static Kinds k;
    return k;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool readNumbers(JsonValue& v, float* out, std::size_t minCount, std::size_t maxCount, std::size_t& count,
                 FieldContext& ctx) {
    simdjson::ondemand::array array;
    if (v.get_array().get(array)) {
        ctx.error = "must be an array of numbers";
        return false;
    }
    count = 0;
    for (auto element : array) {
        double d;
        if (count >= maxCount || element.get_double().get(d)) {
            ctx.error = "must be an array of " + std::to_string(minCount) + " to " +
                        std::to_string(maxCount) + " numbers";
            return false;
        }
        out[count++] = static_cast<float>(d);
    }
    if (count < minCount) {
        ctx.error = "must be an array of " + std::to_string(minCount) + " to " + std::to_string(maxCount) +
                    " numbers";
        return false;
    }
    return true;
}

}  // namespace

std::string FieldContext::Where() const {
    std::string where = "row " + std::to_string(rowID) + " (position " + std::to_string(position) +
                        "), command " + std::to_string(commandIndex);
    if (commandType)
        where += std::string(" (") + commandType + ")";
    return where;
}

bool CommandRegistry::add(Kind kind) {
    auto& k = kinds();
    if (k.byName.contains(kind.name)) {
        engine::Log::Error("Command kind '" + kind.name + "' is registered twice");
        return false;
    }
    k.list.push_back(std::make_unique<Kind>(std::move(kind)));
    const Kind* stored = k.list.back().get();
    k.byName.emplace(stored->name, stored);
    return true;
}

const CommandRegistry::Kind* CommandRegistry::Find(std::string_view name) {
    auto& k = kinds();
    auto it = k.byName.find(name);
    return it == k.byName.end() ? nullptr : it->second;
}

std::vector<std::string> CommandRegistry::Names() {
    std::vector<std::string> names;
    for (auto& kind : kinds().list)
        names.push_back(kind->name);
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadValue(JsonValue& v, double& out, FieldContext& ctx) {
    if (v.get_double().get(out)) {
        ctx.error = "must be a number";
        return false;
    }
    return true;
}

bool ReadValue(JsonValue& v, float& out, FieldContext& ctx) {
    double d;
    if (!ReadValue(v, d, ctx))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool ReadValue(JsonValue& v, int& out, FieldContext& ctx) {
    std::int64_t i;
    if (v.get_int64().get(i) || i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
        ctx.error = "must be a whole number";
        return false;
    }
    out = static_cast<int>(i);
    return true;
}

bool ReadValue(JsonValue& v, bool& out, FieldContext& ctx) {
    if (v.get_bool().get(out)) {
        ctx.error = "must be true or false";
        return false;
    }
    return true;
}

bool ReadValue(JsonValue& v, std::string& out, FieldContext& ctx) {
    std::string_view s;
    if (v.get_string().get(s)) {
        ctx.error = "must be a string";
        return false;
    }
    out.assign(s);
    return true;
}

bool ParseColor(std::string_view text, engine::Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

bool ReadValue(JsonValue& v, engine::Color& out, FieldContext& ctx) {
    std::string_view s;
    if (v.get_string().get(s) || !ParseColor(s, out)) {
        ctx.error = "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
        return false;
    }
    return true;
}

bool ReadValue(JsonValue& v, engine::Vec2& out, FieldContext& ctx) {
    float n[2];
    std::size_t count;
    if (!readNumbers(v, n, 2, 2, count, ctx))
        return false;
    out = {n[0], n[1]};
    return true;
}

bool ReadValue(JsonValue& v, engine::Vec3& out, FieldContext& ctx) {
    float n[3] = {0, 0, 0};
    std::size_t count;
    if (!readNumbers(v, n, 2, 3, count, ctx))
        return false;
    out = {n[0], n[1], n[2]};
    return true;
}

bool ReadValue(JsonValue& v, ScriptRef& out, FieldContext& ctx) {
    std::string_view s;
    if (v.get_string().get(s)) {
        ctx.error = "must be a script name";
        return false;
    }
    out.name.assign(s);
    out.script = nullptr;
    if (ctx.scriptRefs && !out.name.empty())
        ctx.scriptRefs->push_back({&out, ctx.Where()});
    return true;
}
