#pragma once
// Deployment values such as server addresses and the app version, read once from a flat JSON file and
// overridable per key from the environment. It is not for player preferences (see KeyValueStore) and is
// never written back; Set only changes the copy in memory.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Settings {
public:
    Settings() = default;

    // Reads the file at explicitPath, else at $VELORATH_SETTINGS, else 'settings.json' beside the running
    // executable. Then every environment variable VELORATH_<KEY> sets KEY as a string, over the file's
    // value or as a new key. A missing file logs a warning and a malformed one an error; either way the
    // result holds just the environment's values.
    static Settings Load(std::optional<std::string> explicitPath = std::nullopt);

    // The process-wide settings. Loaded with Load() on first use unless SetCurrent came first.
    static Settings& Current();
    static void SetCurrent(Settings settings);

    // Values convert where it is clear what was meant: a number or bool reads as its JSON text, and a
    // string such as an environment override reads as a number or bool when it spells one exactly.
    // Anything else gives the default and logs one warning per key.
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // GetInt for a value with a lower bound: one below `minimum` logs a warning and gives the default.
    int GetIntAtLeast(std::string_view key, int minimum, int defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    bool GetBool(std::string_view key, bool defaultValue = false) const;
    bool Has(std::string_view key) const;
    // Whether the key holds text (an environment override always does), not a number or a bool.
    bool HoldsString(std::string_view key) const;

    void Set(std::string_view key, std::string_view value);
    void Set(std::string_view key, const char* value) { Set(key, std::string_view(value)); }
    void Set(std::string_view key, int value);
    void Set(std::string_view key, double value);
    void Set(std::string_view key, bool value);

    // The file the values came from, empty when none was read.
    const std::string& SourcePath() const { return sourcePath; }

    // Keys are upper case by convention; the environment prefix for overrides.
    static constexpr std::string_view EnvironmentPrefix = "VELORATH_";

private:
    // Integers are kept apart from other numbers so a large int does not round through a double.
    using Value = std::variant<std::string, long long, double, bool>;

    const Value* Find(std::string_view key) const;
    void WarnOnce(std::string_view key, std::string_view wanted) const;

    std::map<std::string, Value, std::less<>> values;
    std::string sourcePath;
    mutable std::set<std::string, std::less<>> warnedKeys;
};

// The folder of the running program, or "" when the system does not tell.
std::string ExecutableFolder();

}  // namespace engine
