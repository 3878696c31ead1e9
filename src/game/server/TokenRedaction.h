#pragma once
// Keeps access tokens out of log lines and transcripts: the value of every `token` key of a JSON text,
// of a `token` query parameter of a URL, and of a `token` form field reads "***". Everything else is
// left exactly as it was, so a redacted line still shows the reply the server sent. An empty token stays
// empty: it gives nothing away.

#include <string>
#include <string_view>

#include "engine/net/UrlEncoding.h"

constexpr std::string_view kRedacted = "***";

// The value of every "token" key, at any depth, becomes "***". Text that is not JSON is scanned the
// same way, as far as it looks like JSON.
std::string RedactTokens(std::string_view text);
// The value of every `token` query parameter becomes "***".
std::string RedactUrl(std::string_view url);
// A copy of the fields with the value of every `token` field replaced.
engine::FormFields RedactForm(const engine::FormFields& fields);
