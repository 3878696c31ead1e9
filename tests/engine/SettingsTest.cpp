/*
 * Loads settings from JSON files written into a temporary folder and checks typed reads, defaults,
 * log messages and which source wins. Values from the file are overridden by prefixed environment
 * variables, and a later Set overrides both. ScopedEnv changes the environment for one scope, and
 * LogCapture has to exist before Load for its messages to be counted. One test replaces the
 * process-wide current settings and resets them at its end.
 */
#include "engine/Settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::Settings;

// Sets a variable, or unsets it when value is null, and puts the earlier state back on
// destruction. Instances for the same name must end in reverse order of creation, which local
// variables do by themselves.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = getenv(name))
            previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

  private:
    // Held as a bare pointer and read again in the destructor, so it must outlive the object; the
    // tests pass string literals.
    const char* name;
    // Empty optional means the variable did not exist, which differs from a variable set to an
    // empty string.
    std::optional<std::string> previous;
};

class SettingsTest : public testing::Test {
  protected:
    SettingsTest() {
        // mkdtemp replaces the trailing X characters in place, so it needs a writable string; the
        // result is a fresh folder for each test.
        std::string pattern = (fs::path(testing::TempDir()) / "velorath-settings-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    ~SettingsTest() override {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        fs::remove_all(dir, ec);
    }

    std::string WriteFile(const std::string& text, const std::string& name = "settings.json") {
        std::string path = (dir / name).string();
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and closed before a caller loads the path. Writing the same name again replaces the old
        // content.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path dir;
};

TEST_F(SettingsTest, LoadsAFlatObjectAndConvertsWhereClear) {
    std::string path = WriteFile(R"({
        "GAME_SERVER_URL": "http://example.test/",
        "TARGET_FRAME_RATE": 30,
        "UI_SCALE": 1.25,
        "USE_VSYNC": true,
        "RETRY_COUNT": "4",
        "BIG": 9000000000,
        "NESTED": {"A": 1}
    })");
    LogCapture log;
    Settings settings = Settings::Load(path);

    EXPECT_EQ(settings.SourcePath(), path);
    EXPECT_EQ(settings.GetString("GAME_SERVER_URL"), "http://example.test/");
    EXPECT_EQ(settings.GetInt("TARGET_FRAME_RATE"), 30);
    EXPECT_EQ(settings.GetFloat("UI_SCALE"), 1.25f);
    EXPECT_TRUE(settings.GetBool("USE_VSYNC"));
    // A quoted number still converts to an int, and the lines below show numbers and bools
    // converting to text.
    EXPECT_EQ(settings.GetInt("RETRY_COUNT"), 4);
    EXPECT_EQ(settings.GetString("TARGET_FRAME_RATE"), "30");
    EXPECT_EQ(settings.GetString("UI_SCALE"), "1.25");
    EXPECT_EQ(settings.GetString("USE_VSYNC"), "true");
    // 9000000000 exceeds the 32-bit maximum of 2147483647, so GetInt falls back to its default,
    // but the text form keeps the whole value.
    EXPECT_EQ(settings.GetString("BIG"), "9000000000");

    // Values that do not fit the wanted type give the default, with one warning per key.
    EXPECT_EQ(settings.GetInt("BIG", -1), -1);
    EXPECT_EQ(settings.GetInt("UI_SCALE", -1), -1);
    EXPECT_EQ(settings.GetInt("GAME_SERVER_URL", -1), -1);
    // Repeated on purpose: neither this read nor the GetBool below adds another warning for the
    // same key.
    EXPECT_EQ(settings.GetInt("GAME_SERVER_URL", -1), -1);
    EXPECT_FALSE(settings.GetBool("GAME_SERVER_URL", false));
    EXPECT_EQ(log.Count(LogLevel::Warning), 4);  // NESTED, BIG, UI_SCALE, GAME_SERVER_URL
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "'NESTED' is not a string, number or bool"));

    EXPECT_FALSE(settings.Has("NESTED"));
    EXPECT_FALSE(settings.Has("MISSING"));
    EXPECT_EQ(settings.GetString("MISSING", "fallback"), "fallback");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SettingsTest, EnvironmentOverridesTheFile) {
    std::string path = WriteFile(R"({"GAME_SERVER_URL": "http://file.test/", "TARGET_FRAME_RATE": 60})");
    ScopedEnv url("VELORATH_GAME_SERVER_URL", "https://env.test/");
    ScopedEnv rate("VELORATH_TARGET_FRAME_RATE", "144");
    ScopedEnv added("VELORATH_ONLY_IN_ENV", "yes");
    // The bare prefix leaves an empty key, which must not be stored.
    ScopedEnv bogus("VELORATH_", "ignored");

    Settings settings = Settings::Load(path);
    EXPECT_EQ(settings.GetString("GAME_SERVER_URL"), "https://env.test/");
    EXPECT_EQ(settings.GetInt("TARGET_FRAME_RATE"), 144);
    EXPECT_EQ(settings.GetString("ONLY_IN_ENV"), "yes");
    EXPECT_FALSE(settings.Has(""));
    EXPECT_FALSE(settings.Has("SETTINGS"));

    settings.Set("GAME_SERVER_URL", "http://cli.test/");
    EXPECT_EQ(settings.GetString("GAME_SERVER_URL"), "http://cli.test/");
}

TEST_F(SettingsTest, FindsTheFileThroughTheEnvironment) {
    // Uses another file name so that the WriteFile with the default name below does not overwrite
    // it.
    std::string path = WriteFile(R"({"APP_VERSION": "2.3.4"})", "elsewhere.json");
    ScopedEnv location("VELORATH_SETTINGS", path.c_str());
    EXPECT_EQ(Settings::Load().GetString("APP_VERSION"), "2.3.4");
    // An explicit path wins over the location given by the environment variable.
    EXPECT_EQ(Settings::Load(WriteFile(R"({"APP_VERSION": "9"})")).GetString("APP_VERSION"), "9");
}

TEST_F(SettingsTest, MalformedOrMissingFileGivesEmptySettings) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The cases are a truncated object, valid JSON whose root is an array, and a file of zero
    // length.
    for (const Case& c : {Case{"syntax error", R"({"APP_VERSION": "1.0",)"}, Case{"not an object", "[1, 2]"},
                          Case{"empty file", ""}}) {
        SCOPED_TRACE(c.name);
        std::string path = WriteFile(c.text);
        // Created inside the loop, so each case counts its errors from zero.
        LogCapture log;
        Settings settings = Settings::Load(path);
        EXPECT_FALSE(settings.Has("APP_VERSION"));
        EXPECT_TRUE(settings.SourcePath().empty());
        // ASSERT leaves the test on failure, which keeps the next line from calling back() on an
        // empty list.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        // Compares just the beginning, because the text after the bracket depends on the parse
        // error.
        EXPECT_TRUE(log.Lines().back().text.starts_with("Settings file '" + path + "' is malformed ("));
    }

    std::string missing = (dir / "absent.json").string();
    LogCapture log;
    Settings settings = Settings::Load(missing);
    EXPECT_FALSE(settings.Has("APP_VERSION"));
    // A missing file is a warning and not an error, unlike a malformed one.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Settings file '" + missing + "' not found; using defaults"));
}

TEST_F(SettingsTest, CurrentCanBeReplaced) {
    Settings replacement;
    replacement.Set("TARGET_FRAME_RATE", 24);
    replacement.Set("USE_VSYNC", false);
    Settings::SetCurrent(replacement);
    EXPECT_EQ(Settings::Current().GetInt("TARGET_FRAME_RATE"), 24);
    // Writes through Current() into the shared settings and changes the stored type from int to
    // float.
    Settings::Current().Set("TARGET_FRAME_RATE", 0.5);
    EXPECT_EQ(Settings::Current().GetFloat("TARGET_FRAME_RATE"), 0.5f);
    // The default is true, so a false result can only come from the stored value.
    EXPECT_FALSE(Settings::Current().GetBool("USE_VSYNC", true));
    // The current settings belong to the whole process; resetting them keeps these values out of
    // later tests.
    Settings::SetCurrent(Settings());
    EXPECT_FALSE(Settings::Current().Has("TARGET_FRAME_RATE"));
}

TEST_F(SettingsTest, ShippedFileHoldsTheDevelopmentDefaults) {
    LogCapture log;
    // The test data folder sits in tests/, beside the settings/ folder at the top of the repository.
    fs::path shipped =
        fs::path(VELORATH_TEST_DATA).parent_path().parent_path() / "settings" / "settings.json";
    Settings settings = Settings::Load(shipped.string());
    // Zero warnings also proves the file was found, since a missing one gives a warning.
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
    for (const char* key : {"GAME_SERVER_URL", "ASSETBUNDLE_SERVER_URL", "STORE_URL_ANDROID", "STORE_URL_IOS",
                            "USER_AGREEMENT_URL", "HELP_URL"}) {
        EXPECT_TRUE(settings.GetString(key).starts_with("http://127.0.0.1:")) << key;
    }
    EXPECT_EQ(settings.GetString("APP_VERSION"), "1.0.0");
    EXPECT_TRUE(settings.Has("PROFILE_STORE_DIR"));
    EXPECT_EQ(settings.GetInt("TARGET_FRAME_RATE"), 60);
}

}  // namespace
