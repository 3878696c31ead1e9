/*
 * Load fills one map of typed values in two passes, first the JSON file and then the environment,
 * so the environment wins. The getters look a key up with Find and convert the stored value on
 * each call; when that fails they return the default and report through WarnOnce, whose record for
 * a key is cleared by Set. Current loads into a single process-wide slot on first use, so
 * SetCurrent has to run before that to keep the file from being read.
 */
#include "engine/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/Log.h"

extern char** environ;

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view settingsPathVariable = "VELORATH_SETTINGS";

// An explicit path is used even when it is empty, while an empty environment variable counts as
// unset. When the executable's folder is unknown, the bare file name is looked up in the working
// directory.
std::string ResolvePath(const std::optional<std::string>& explicitPath) {
    if (explicitPath)
        return *explicitPath;
    if (const char* fromEnvironment = std::getenv(std::string(settingsPathVariable).c_str());
        fromEnvironment && fromEnvironment[0] != '\0')
        return fromEnvironment;
    const std::string folder = ExecutableFolder();
    if (folder.empty())
        return "settings.json";
    return (fs::path(folder) / "settings.json").string();
}

// The entire text must be one number: "12" gives 12, while "12px", " 12", "+12" and "" give
// nothing, since from_chars skips no spaces and takes no plus sign. A number too large for the
// type is an error too, and the locale has no influence.
template <typename Number>
std::optional<Number> ParseWhole(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || stop != end || text.empty())
        return std::nullopt;
    return value;
}

// The casts matter because tolower is undefined for negative char values other than EOF.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Refuses what does not fit instead of wrapping: 2147483648 gives nothing where int has 32 bits.
std::optional<int> ToInt(long long value) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

// Follows the link Linux keeps to the running binary. The error code overload makes a failed read
// give an empty string instead of an exception.
std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    return ec || executable.empty() ? std::string() : executable.parent_path().string();
}

Settings Settings::Load(std::optional<std::string> explicitPath) {
    Settings settings;
    std::string path = ResolvePath(explicitPath);

    std::error_code ec;
    // A path that cannot be examined is handled as missing, since this overload returns false on
    // an error and does not throw.
    if (!fs::exists(path, ec)) {
        Log::Warning("Settings file '" + path + "' not found; using defaults");
    } else if (std::ifstream file(path, std::ios::binary); !file) {
        Log::Error("Settings file '" + path + "' could not be read; using defaults");
    } else {
        std::ostringstream text;
        text << file.rdbuf();
        // parse() reports errors by throwing; it is caught here so nothing leaves this function.
        nlohmann::json document;
        std::string problem;
        try {
            document = nlohmann::json::parse(text.str());
            if (!document.is_object())
                problem = "the top level is not an object";
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        // Covers both kinds of failure: text that does not parse, and valid JSON such as [1] whose
        // top level has no keys.
        if (!problem.empty()) {
            Log::Error("Settings file '" + path + "' is malformed (" + problem + "); using defaults");
        } else {
            // Set once the document has been accepted, so SourcePath stays empty after a missing
            // or malformed file.
            settings.sourcePath = path;
            for (const auto& [key, value] : document.items()) {
                if (value.is_string()) {
                    settings.values[key] = value.get<std::string>();
                } else if (value.is_boolean()) {
                    settings.values[key] = value.get<bool>();
                } else if (value.is_number_unsigned() &&
                           value.get<unsigned long long>() > std::numeric_limits<long long>::max()) {
                    // is_number_integer is also true for unsigned numbers, so this case has to be
                    // tested before it. 9223372036854775808 is one above the long long maximum and
                    // would not survive that conversion; as a double it keeps its size.
                    settings.values[key] = value.get<double>();
                } else if (value.is_number_integer()) {
                    settings.values[key] = value.get<long long>();
                } else if (value.is_number()) {
                    settings.values[key] = value.get<double>();
                } else {
                    Log::Warning("Settings file '" + path + "': '" + key +
                                 "' is not a string, number or bool; ignored");
                }
            }
            Log::Info("Settings loaded from '" + path + "'");
        }
    }

    // Runs whatever happened to the file, so overrides work without one.
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view variable(*entry);
        size_t equals = variable.find('=');
        if (equals == std::string_view::npos || !variable.starts_with(EnvironmentPrefix))
            continue;
        std::string_view name = variable.substr(0, equals);
        // The variable that names the settings file is not itself a setting, and a bare prefix
        // would give an empty key.
        if (name == settingsPathVariable || name.size() == EnvironmentPrefix.size())
            continue;
        // The split is at the first equals sign, so the value may hold more of them:
        // VELORATH_QUERY=a=b sets QUERY to "a=b". The text replaces a typed value from the file,
        // and the getters parse it when asked.
        settings.values[std::string(name.substr(EnvironmentPrefix.size()))] =
            std::string(variable.substr(equals + 1));
    }
    return settings;
}

namespace {

// The optional tells "not loaded yet" apart from settings that are loaded but empty.
std::optional<Settings>& CurrentSlot() {
    static std::optional<Settings> current;
    return current;
}

}  // namespace

// SetCurrent assigns into the same slot, so a reference kept from here sees the new values
// afterwards.
Settings& Settings::Current() {
    std::optional<Settings>& current = CurrentSlot();
    if (!current)
        current = Load();
    return *current;
}

void Settings::SetCurrent(Settings settings) {
    CurrentSlot() = std::move(settings);
}

// The result points into the map, so a later Set of the same key changes what it points to.
// Callers use it at once and do not keep it.
const Settings::Value* Settings::Find(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

// The record is per key and shared by the getters: after GetInt has complained about a key, a
// failed GetBool on it stays silent until Set clears the mark. It is mutable because the getters
// are const.
void Settings::WarnOnce(std::string_view key, std::string_view wanted) const {
    if (warnedKeys.find(key) != warnedKeys.end())
        return;
    warnedKeys.emplace(key);
    Log::Warning("Setting '" + std::string(key) + "' is not " + std::string(wanted) + "; using the default");
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* value = Find(key);
    if (!value)
        return std::string(defaultValue);
    if (const auto* text = std::get_if<std::string>(value))
        return *text;
    if (const auto* integer = std::get_if<long long>(value))
        return std::to_string(*integer);
    // The JSON writer gives the short form, so 0.1 reads as "0.1", where std::to_string would give
    // "0.100000".
    if (const auto* number = std::get_if<double>(value))
        return nlohmann::json(*number).dump();
    return std::get<bool>(*value) ? "true" : "false";
}

bool Settings::HoldsString(std::string_view key) const {
    const Value* value = Find(key);
    return value && std::holds_alternative<std::string>(*value);
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
    const Value* value = Find(key);
    if (!value)
        return defaultValue;
    std::optional<int> result;
    if (const auto* integer = std::get_if<long long>(value)) {
        result = ToInt(*integer);
    } else if (const auto* number = std::get_if<double>(value)) {
        // Takes 3.0 but not 3.5. The bound keeps the cast to long long defined, also for infinity,
        // and ToInt then checks the real range: 3e9 passes here and is refused there.
        if (std::trunc(*number) == *number && std::abs(*number) < 1e10)
            result = ToInt(static_cast<long long>(*number));
    } else if (const auto* text = std::get_if<std::string>(value)) {
        if (auto parsed = ParseWhole<long long>(*text))
            result = ToInt(*parsed);
    }
    // A stored bool matches none of the branches above, so it ends up here as well.
    if (!result)
        WarnOnce(key, "a whole number in range");
    return result.value_or(defaultValue);
}

// The bound also applies to the default, which GetInt returns for a missing key, so callers should
// pass one that meets the minimum. The warning here is repeated on each call, unlike those from
// WarnOnce.
int Settings::GetIntAtLeast(std::string_view key, int minimum, int defaultValue) const {
    const int value = GetInt(key, defaultValue);
    if (value >= minimum)
        return value;
    Log::Warning("Setting " + std::string(key) + " must be at least " + std::to_string(minimum) + ", not " +
                 std::to_string(value) + "; using " + std::to_string(defaultValue));
    return defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
    const Value* value = Find(key);
    if (!value)
        return defaultValue;
    std::optional<float> result;
    if (const auto* integer = std::get_if<long long>(value)) {
        // Large integers round to the nearest float: 16777217 becomes 16777216.
        result = static_cast<float>(*integer);
    } else if (const auto* number = std::get_if<double>(value)) {
        result = static_cast<float>(*number);
    } else if (const auto* text = std::get_if<std::string>(value)) {
        result = ParseWhole<float>(*text);
    }
    if (!result)
        WarnOnce(key, "a number");
    return result.value_or(defaultValue);
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
    const Value* value = Find(key);
    if (!value)
        return defaultValue;
    std::optional<bool> result;
    if (const auto* flag = std::get_if<bool>(value)) {
        result = *flag;
    } else if (const auto* integer = std::get_if<long long>(value)) {
        // Other integers, such as 2, are not read as true; they warn and give the default.
        if (*integer == 0 || *integer == 1)
            result = *integer == 1;
    } else if (const auto* text = std::get_if<std::string>(value)) {
        if (EqualsIgnoringCase(*text, "true") || *text == "1")
            result = true;
        if (EqualsIgnoringCase(*text, "false") || *text == "0")
            result = false;
    }
    if (!result)
        WarnOnce(key, "true or false");
    return result.value_or(defaultValue);
}

bool Settings::Has(std::string_view key) const {
    return Find(key) != nullptr;
}

// Replaces the old value together with its type. Clearing the mark lets a new unusable value be
// reported again.
void Settings::Set(std::string_view key, std::string_view value) {
    values.insert_or_assign(std::string(key), std::string(value));
    warnedKeys.erase(std::string(key));
}

void Settings::Set(std::string_view key, int value) {
    // Widened to long long, the integer type the getters look for.
    values.insert_or_assign(std::string(key), static_cast<long long>(value));
    warnedKeys.erase(std::string(key));
}

void Settings::Set(std::string_view key, double value) {
    values.insert_or_assign(std::string(key), value);
    warnedKeys.erase(std::string(key));
}

void Settings::Set(std::string_view key, bool value) {
    values.insert_or_assign(std::string(key), value);
    warnedKeys.erase(std::string(key));
}

}  // namespace engine
