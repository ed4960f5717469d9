#pragma once
// ISO 8601 instants. Stored and answered as UTC with milliseconds
// (2026-12-15T10:30:00.000Z), so that text order is time order.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace content {

using Millis = std::int64_t;  // since the Unix epoch

// A date alone is midnight UTC; a time without offset is UTC.
std::optional<Millis> parse_instant(std::string_view s);
std::string format_instant(Millis ms);
Millis now_millis();

}  // namespace content
