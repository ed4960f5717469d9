#include "devices/thermometer.hpp"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "devices/last_lines.hpp"
#include "devices/pcre_pattern.hpp"
#include "devices/reading_line.hpp"
#include "devices/regular_file.hpp"
#include "devices/utf8.hpp"

namespace kiosk {
namespace fs = std::filesystem;

namespace {

constexpr const char* reading_pattern =
    R"((?P<datetime>\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}),(?P<temp_int>\d+),(?P<temp_dec>\d+)℃,)"
    R"((?P<hum_int>\d+),(?P<hum_dec>\d+)%RH)";

// A file stem such as "10" or "+10" as an unsigned 32-bit number.
std::optional<std::uint32_t> stem_number(std::string_view stem) {
  if (!stem.empty() && stem.front() == '+') stem.remove_prefix(1);
  if (stem.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(stem.data(), stem.data() + stem.size(), value);
  if (ec != std::errc{} || end != stem.data() + stem.size()) return std::nullopt;
  return value;
}

struct Candidate {
  std::uint32_t number;
  std::string name;
};

// Of two names for the same number, the plain one ("7.csv") wins, then the
// first in name order, so the choice never depends on the listing order.
bool better(const Candidate& a, const Candidate& b) {
  if (a.number != b.number) return a.number > b.number;
  const std::string plain = std::to_string(a.number) + ".csv";
  if ((a.name == plain) != (b.name == plain)) return a.name == plain;
  return a.name < b.name;
}

Result<Candidate> newest_file(const std::string& directory) {
  std::error_code ec;
  // An empty path names no folder; Windows would call it "not a directory".
  if (directory.empty()) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  fs::directory_iterator it = ec ? fs::directory_iterator() : fs::directory_iterator(directory, ec);
  if (ec) return fail("Failed to read directory: " + ec.message());
  std::optional<Candidate> best;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail("Failed to read entry: " + ec.message());
    const fs::path& path = it->path();
    if (path.extension() != ".csv") continue;
    auto number = stem_number(path.stem().string());
    if (!number) continue;
    std::error_code status_error;
    if (!fs::is_regular_file(path, status_error)) continue;
    Candidate candidate{*number, path.filename().string()};
    if (!best || better(candidate, *best)) best = std::move(candidate);
  }
  if (ec) return fail("Failed to read entry: " + ec.message());
  if (!best) return fail("No CSV files found in the directory");
  return *best;
}

// "<whole>.<decimals>" from the line's digit groups; fails on digits that
// are not ASCII.
std::optional<double> decimal_value(std::string_view whole, std::string_view decimals) {
  std::string text;
  text.reserve(whole.size() + decimals.size() + 1);
  text.append(whole).append(".").append(decimals);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

Json to_json(const ThermometerData& data) {
  Json json = Json::object();
  json["datetime"] = data.datetime;
  json["temperature"] = data.temperature;
  json["humidity"] = data.humidity;
  return json;
}

Result<ThermometerData> get_thermometer_data(const std::string& directory) {
  auto newest = newest_file(directory);
  if (!newest) return fail(newest.error());

  // Opened under the name it was listed with: "007.csv" is read as 7.
  auto file = RegularFile::open(fs::path(directory) / newest->name);
  if (!file) return fail("Failed to open file: " + file.error());

  auto pattern = PcrePattern::compile(reading_pattern);
  if (!pattern) return fail("Failed to compile regex: " + pattern.error());

  PcrePattern::Matcher matcher(*pattern);
  const int datetime = pattern->group_number("datetime");
  const int temp_int = pattern->group_number("temp_int"), temp_dec = pattern->group_number("temp_dec");
  const int hum_int = pattern->group_number("hum_int"), hum_dec = pattern->group_number("hum_dec");

  // The last valid line is the answer, so the file is read from its end: the lines after that
  // one are still judged (a line that cannot be read fails the call), the ones before are not.
  // Most lines are plain text, matched without the engine. A reading further back than the
  // searched bytes is not looked for: such a file answers as one without a valid line.
  LastLines lines(*file, kThermometerSearchedBytes);
  ReadingFields fields;
  for (;;) {
    auto line = lines.previous();
    if (!line) return fail("Failed to read line: " + line.error());
    if (!*line) break;
    if ((*line)->too_long) continue;
    const std::string& text = (*line)->text;
    if (text.empty()) continue;
    if (auto bad = utf8_error(text)) {
      return fail("Failed to read line: the line at byte " + std::to_string((*line)->offset) +
                  " is not valid UTF-8: " + *bad);
    }
    const QuickMatch quick = quick_reading_match(text, fields);
    if (quick == QuickMatch::none) continue;
    if (quick == QuickMatch::undecided) {
      if (!matcher.search(text)) continue;
      fields = {matcher.group(datetime), matcher.group(temp_int), matcher.group(temp_dec), matcher.group(hum_int),
                matcher.group(hum_dec)};
    }
    auto temperature = decimal_value(fields.temp_int, fields.temp_dec);
    if (!temperature) return fail("Failed to parse temperature: invalid float literal");
    auto humidity = decimal_value(fields.hum_int, fields.hum_dec);
    if (!humidity) return fail("Failed to parse humidity: invalid float literal");
    return ThermometerData{std::string(fields.datetime), *temperature, *humidity};
  }
  return fail("No valid data found in the CSV file");
}

}  // namespace kiosk
