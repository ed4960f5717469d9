/*
 * Feeds directories of hand-made CSV files to the thermometer reader and checks which reading or
 * error text comes back. A table row describes a directory as names and contents; one
 * parameterised test builds it in a TempDir, calls the reader and compares the outcome. Separate
 * tests cover what needs computed sizes or special entries: files built around the 64 KiB block
 * and the search limit, FIFOs and devices, and the JSON answer of the command that uses the
 * reader.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <vector>

#include "app/command_bodies.hpp"
#include "devices/regular_file.hpp"
#include "devices/thermometer.hpp"
#include "temp_dir.hpp"

using kiosk::ThermometerData;

namespace {

// Numbers are passed with a decimal comma, the same character that separates the fields: "23,5"
// and "40,1" give "23,5℃,40,1%RH" after the time. The units are what mark the end of each number.
// The degree sign takes three bytes in UTF-8, which the rows with a cut or foreign sign play on.
std::string reading(const std::string& when, const std::string& temperature, const std::string& humidity) {
  return when + "," + temperature + "\u2103," + humidity + "%RH";
}

// Valid text that holds no reading; the tests use it as a line to be passed over.
const std::string header = "No.,Time,Temperature,Humidity";

}  // namespace

struct ThermoCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  std::map<std::string, std::string> files;  // a name ending in "/" is a directory
  // Expected reading, or the start of the expected error text.
  std::optional<ThermometerData> data;
  // Left empty in rows that expect a reading, where it is not looked at.
  std::string error_prefix;
};

class ThermometerReader : public testing::TestWithParam<ThermoCase> {};

TEST_P(ThermometerReader, ReadsTheLastValidLineOfTheNewestFile) {
  const auto& c = GetParam();
  TempDir dir("thermo");
  // The map yields names in text order, so 10.csv is written before 2.csv; a reader that went by
  // file time would choose the wrong one.
  for (const auto& [name, content] : c.files) {
    // A row's file name must not be empty, as back() needs a character.
    if (name.back() == '/')
      dir.mkdir(name);
    else
      dir.write(name, content);
  }

  // The reader is given only the directory; finding the file in it is part of what is tested.
  auto result = kiosk::get_thermometer_data(dir.str());

  if (c.data) {
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a result that holds a reading.
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->datetime, c.data->datetime);
    EXPECT_DOUBLE_EQ(result->temperature, c.data->temperature);
    EXPECT_DOUBLE_EQ(result->humidity, c.data->humidity);
  } else {
    ASSERT_FALSE(result.has_value()) << result->datetime;
    // A starts-with comparison: rows may stop at the colon and leave the cause behind it open.
    EXPECT_EQ(result.error().rfind(c.error_prefix, 0), 0u) << result.error();
  }
}

// The rows settle two things. The file: its stem must be a number that fits 32 unsigned bits, so
// 4294967295.csv counts and 4294967296.csv does not; 10.csv beats 2.csv by value, and 7.csv beats
// 007.csv at equal value. The line: searching from the end, one without a reading is passed over,
// but one that is not UTF-8, or that has the form of a reading with a number that cannot be
// parsed, ends the call with an error even if a good line stands before it.
INSTANTIATE_TEST_SUITE_P(
    Table, ThermometerReader,
    testing::Values(
        ThermoCase{"NumericNotTextOrder",
                   {{"1.csv", reading("2026-01-01 00:00:01", "21,0", "30,0")},
                    {"2.csv", reading("2026-01-02 00:00:02", "22,0", "30,0")},
                    {"10.csv", reading("2026-01-10 00:00:10", "20,0", "30,0")}},
                   ThermometerData{"2026-01-10 00:00:10", 20.0, 30.0}},
        ThermoCase{"OnlyLowerCaseCsvWithNumberStems",
                   {{"5.CSV", reading("2026-01-01 00:00:00", "1,0", "1,0")},
                    {"notes.csv", reading("2026-01-01 00:00:00", "1,0", "1,0")},
                    {"3.txt", reading("2026-01-01 00:00:00", "1,0", "1,0")},
                    {".csv", reading("2026-01-01 00:00:00", "1,0", "1,0")},
                    {"-1.csv", reading("2026-01-01 00:00:00", "1,0", "1,0")},
                    {"4294967296.csv", reading("2026-01-01 00:00:00", "1,0", "1,0")}},
                   std::nullopt,
                   "No CSV files found in the directory"},
        ThermoCase{"LargestUnsigned32AndPlusSign",
                   {{"4294967295.csv", reading("2026-02-02 02:02:02", "2,0", "2,0")},
                    {"+8.csv", reading("2026-01-01 00:00:00", "1,0", "1,0")}},
                   ThermometerData{"2026-02-02 02:02:02", 2.0, 2.0}},
        ThermoCase{"LeadingZerosAreReadUnderTheListedName",
                   {{"007.csv", reading("2026-03-03 03:03:03", "23,5", "40,1")},
                    {"6.csv", reading("2026-01-01 00:00:00", "1,0", "1,0")}},
                   ThermometerData{"2026-03-03 03:03:03", 23.5, 40.1}},
        ThermoCase{"PlainNameWinsOverZeroPaddedTwin",
                   {{"007.csv", reading("2026-01-01 00:00:00", "1,0", "1,0")},
                    {"7.csv", reading("2026-07-07 07:07:07", "7,0", "7,0")}},
                   ThermometerData{"2026-07-07 07:07:07", 7.0, 7.0}},
        ThermoCase{"DirectoryNamedLikeAFileIsIgnored",
                   {{"9.csv/", ""}, {"2.csv", reading("2026-02-02 00:00:00", "22,0", "30,0")}},
                   ThermometerData{"2026-02-02 00:00:00", 22.0, 30.0}},
        ThermoCase{"LastValidLineWins",
                   {{"1.csv", header + "\n" + reading("2026-12-15 10:00:00", "23,5", "40,1") + "\n" +
                                  reading("2026-12-15 10:01:00", "24,0", "41,0") + "\n"}},
                   ThermometerData{"2026-12-15 10:01:00", 24.0, 41.0}},
        ThermoCase{"LastLineCutBeforeItsEnd",
                   {{"1.csv", reading("2026-12-15 10:00:00", "23,5", "40,1") + "\n" + header + "\n\n" +
                                  "2026-12-15 10:01:00,24,0"}},
                   ThermometerData{"2026-12-15 10:00:00", 23.5, 40.1}},
        ThermoCase{
            "LastLineCutInsideTheDegreeSign",
            {{"1.csv", reading("2026-12-15 10:00:00", "23,5", "40,1") + "\n" + "2026-12-15 10:01:00,24,0\xE2\x84"}},
            std::nullopt,
            "Failed to read line: "},
        ThermoCase{"NonUtf8FileFailsEvenAfterValidLines",
                   {{"1.csv", reading("2026-12-15 10:00:00", "23,5", "40,1") + "\n" +
                                  "2026-12-15 10:01:00,24,0\xB0"
                                  "C,41,0%RH\n"}},
                   std::nullopt,
                   "Failed to read line: "},
        ThermoCase{"UnanchoredWithSequenceNumberAndCrLf",
                   {{"3.csv", header + "\r\n1," + reading("2026-12-15 10:00:00", "23,5", "40,1") + ",extra\r\n"}},
                   ThermometerData{"2026-12-15 10:00:00", 23.5, 40.1}},
        ThermoCase{
            "PointDecimalAndNegativeDoNotMatch",
            {{"1.csv", "2026-12-15 10:00:00,23.5\u2103,40,1%RH\n" + reading("2026-12-15 10:00:00", "-1,5", "40,1")}},
            std::nullopt,
            "No valid data found in the CSV file"},
        ThermoCase{"DecimalsAsWritten",
                   {{"1.csv", reading("2026-12-15 10:00:00", "23,05", "40,50")}},
                   ThermometerData{"2026-12-15 10:00:00", 23.05, 40.5}},
        ThermoCase{"UnicodeDigitsMatchInTheDateTime",
                   {{"1.csv", reading("\u0662\u0660\u0662\u0666-12-15 10:00:00", "23,5", "40,1")}},
                   ThermometerData{"\u0662\u0660\u0662\u0666-12-15 10:00:00", 23.5, 40.1}},
        ThermoCase{"UnicodeDigitsInTheTemperature",
                   {{"1.csv", reading("2026-12-15 10:00:00", "\u0662\u0663,5", "40,1")}},
                   std::nullopt,
                   "Failed to parse temperature: "},
        // The file is read from its end: a line before the last valid one is never read, so
        // digits too many for a double there no longer fail the call.
        ThermoCase{"AnUnreadableLineBeforeTheLastValidOneIsNotRead",
                   {{"1.csv", reading("2026-12-15 10:00:00", std::string(400, '9') + ",5", "40,1") + "\n" +
                                  "2026-12-15 10:00:30,24,0\xB0"
                                  "C,41,0%RH\n" +
                                  reading("2026-12-15 10:01:00", "23,5", "40,1")}},
                   ThermometerData{"2026-12-15 10:01:00", 23.5, 40.1}},
        ThermoCase{"AWholePartTooLongForADoubleAfterTheValidLine",
                   {{"1.csv", reading("2026-12-15 10:00:00", "23,5", "40,1") + "\n" +
                                  reading("2026-12-15 10:01:00", std::string(400, '9') + ",5", "40,1") + "\n"}},
                   std::nullopt,
                   "Failed to parse temperature: "},
        // One line is held at most 64 KiB long: a longer one is passed over unread, even when
        // it ends in a reading.
        ThermoCase{"AnOverlongLastLineIsPassedOver",
                   {{"1.csv", reading("2026-12-15 10:00:00", "23,5", "40,1") + "\n" + std::string(70000, 'x') +
                                  reading("2026-12-15 10:01:00", "24,0", "41,0")}},
                   ThermometerData{"2026-12-15 10:00:00", 23.5, 40.1}},
        ThermoCase{"OnlyAnOverlongLineOfZeroBytes",
                   {{"1.csv", std::string(200000, '\0')}},
                   std::nullopt,
                   "No valid data found in the CSV file"},
        ThermoCase{"LineFeedsOnlyAndNoFinalLineFeed",
                   {{"1.csv", "\n\n" + reading("2026-12-15 10:00:00", "23,5", "40,1") + "\r\n\r\n\n" + header}},
                   ThermometerData{"2026-12-15 10:00:00", 23.5, 40.1}},
        ThermoCase{"AHumidityTooLongForADoubleInTheLastLine",
                   {{"1.csv", reading("2026-12-15 10:00:00", "23,5", "40,1") + "\n" +
                                  reading("2026-12-15 10:01:00", "23,5", std::string(310, '9') + ",1")}},
                   std::nullopt,
                   "Failed to parse humidity: "},
        ThermoCase{"UnicodeDigitsInTheHumidity",
                   {{"1.csv", reading("2026-12-15 10:00:00", "23,5", "40,\u0661")}},
                   std::nullopt,
                   "Failed to parse humidity: "},
        ThermoCase{"EmptyFile", {{"1.csv", ""}}, std::nullopt, "No valid data found in the CSV file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThermometerDirectory, MissingOrEmptyPathCannotBeListed) {
  // The empty path must fail like a missing directory and not be taken for the working directory.
  for (const std::string path : {"", "/nonexistent/thermometer"}) {
    auto result = kiosk::get_thermometer_data(path);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Failed to read directory: No such file or directory") << path;
  }
}

TEST(ThermometerDirectory, LongFileAcrossReadBuffers) {
  TempDir dir("thermo");
  // The 2000 numbered lines come to about 83,000 bytes, more than one 64 KiB block, so the file
  // cannot be read in a single block of that size.
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += std::to_string(i) + "," + reading("2026-12-15 10:00:00", "20,0", "30,0") + "\r\n";
  // Only this line has a different time and temperature, so the result shows that the last line
  // was taken and not one of the many before it.
  text += reading("2026-12-15 23:59:59", "19,9", "29,9") + "\r\n";
  dir.write("1.csv", text);
  auto result = kiosk::get_thermometer_data(dir.str());
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->datetime, "2026-12-15 23:59:59");
  EXPECT_DOUBLE_EQ(result->temperature, 19.9);
}

// The last valid line read whole wherever the end blocks' boundary (64 KiB before the end)
// falls in it, with and without lines before it.
TEST(ThermometerDirectory, ALineAcrossTheEndBlocksBoundaryIsReadWhole) {
  // The line is 35 bytes long: 19 for the time, 4 for each number, 3 for each unit and 2 commas.
  const std::string valid = reading("2026-12-15 10:00:00", "23,5", "40,1");
  for (const std::string& before : {std::string(), header + "\n"}) {
    // `cut` is how many bytes of the line and its line feed lie before the last 64 KiB. At 0 the
    // line starts exactly on the boundary, at 17 it is split in the middle, at 35 only its line
    // feed is inside the block, and at 36 that is outside as well.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, valid.size() / 2, valid.size(), valid.size() + 1}) {
      // The lines after the valid one (a line feed, then x's and a line feed) fill the block
      // up to `cut` bytes into the valid line.
      const std::size_t after = 64 * 1024 - (valid.size() - cut);
      // The filler below has `after` - 2 bytes; a smaller value would wrap round to a huge
      // unsigned length.
      ASSERT_GE(after, 2u);
      TempDir dir("thermo");
      dir.write("1.csv", before + valid + "\n" + std::string(after - 2, 'x') + "\n");
      auto result = kiosk::get_thermometer_data(dir.str());
      ASSERT_TRUE(result.has_value()) << cut << ": " << result.error();
      EXPECT_EQ(result->datetime, "2026-12-15 10:00:00") << cut;
      // Humidity stands at the end of the line and the time at its start, so checking both shows
      // that the two sides of the split were joined.
      EXPECT_DOUBLE_EQ(result->humidity, 40.1) << cut;
    }
  }
}

// Only lines that begin within the file's last kThermometerSearchedBytes bytes are looked at:
// a reading further back answers as a file without one, however much junk follows it.
TEST(ThermometerDirectory, AReadingFurtherBackThanTheSearchedBytesIsNotLookedFor) {
  const std::string valid = reading("2026-12-15 10:00:00", "23,5", "40,1");
  // The reading follows the header and its line feed, which puts it at byte 30.
  const std::size_t valid_at = header.size() + 1;
  // Taken from the reader's own constant, so the cases move with the limit if it is changed.
  const auto reach = static_cast<std::size_t>(kiosk::kThermometerSearchedBytes);
  struct Case {
    const char* what;
    // The search starts at `file_size` less the reach. With 30 + reach that is byte 30, the first
    // of the reading; one byte more in the file moves the start to 31, inside the reading, which
    // then no longer counts.
    std::size_t file_size;
    bool found;
  };
  const Case cases[] = {
      {"the reading begins at the first byte searched", valid_at + reach, true},
      {"the reading begins one byte before it", valid_at + reach + 1, false},
      {"4 MiB of junk after the reading", valid_at + 4 * reach, false},
  };
  for (const auto& c : cases) {
    // Lines of x's after the reading, each 100 bytes with its line feed, fill the file.
    std::string junk(c.file_size - valid_at - valid.size() - 1, 'x');
    // Index 99 is the hundredth byte, so each line has 99 x's and a line feed. Short lines keep
    // the limit on line length out of this test.
    for (std::size_t i = 99; i < junk.size(); i += 100) junk[i] = '\n';
    // The last line is usually shorter than the others; this makes the file end in a line feed
    // whatever its size.
    junk.back() = '\n';
    TempDir dir("thermo");
    dir.write("1.csv", header + "\n" + valid + "\n" + junk);
    // Guards the arithmetic above, since a size wrong by one byte would turn one boundary case
    // into the other.
    ASSERT_EQ(std::filesystem::file_size(dir.path() / "1.csv"), c.file_size) << c.what;
    auto result = kiosk::get_thermometer_data(dir.str());
    if (c.found) {
      ASSERT_TRUE(result.has_value()) << c.what << ": " << result.error();
      EXPECT_EQ(result->datetime, "2026-12-15 10:00:00") << c.what;
    } else {
      ASSERT_FALSE(result.has_value()) << c.what << ": " << result->datetime;
      // Stopping at the limit gives the same text as a file that holds no reading at all.
      EXPECT_EQ(result.error(), "No valid data found in the CSV file") << c.what;
    }
  }
}

// A FIFO opened for reading would wait for a writer; a device is no logger file either.
TEST(ThermometerDirectory, OnlyRegularFilesAreOpened) {
  TempDir dir("thermo");
#ifdef _WIN32
  // Windows has no FIFO in a folder; its null device is what is not a file there.
  const std::vector<std::filesystem::path> not_files{"NUL"};
#else
  // No writer ever opens this FIFO, so an open that waited for one would hang the test instead of
  // failing it.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  const std::vector<std::filesystem::path> not_files{dir.path() / "fifo", "/dev/null"};
#endif
  for (const std::filesystem::path& path : not_files) {
    auto opened = kiosk::RegularFile::open(path);
    ASSERT_FALSE(opened.has_value()) << path;
    // The text is the same for a FIFO and a device, with no path or system cause in it.
    EXPECT_EQ(opened.error(), "not a regular file") << path;
  }
  // The counterpart: in the same directory an ordinary file must open and report its size, here
  // one byte.
  dir.write("1.csv", "x");
  auto file = kiosk::RegularFile::open(dir.path() / "1.csv");
  ASSERT_TRUE(file.has_value()) << file.error();
  EXPECT_EQ(file->size(), 1u);
}

#ifndef _WIN32  // FIFOs and links to devices are POSIX folder entries
TEST(ThermometerDirectory, AFifoOrADeviceLinkNamedAsTheHighestFileIsPassedOver) {
  TempDir dir("thermo");
  // The only regular file has the lowest number, so it is reached only if both entries above it
  // are passed over.
  dir.write("2.csv", reading("2026-12-15 10:00:00", "23,5", "40,1"));
  ASSERT_EQ(::mkfifo((dir.path() / "9.csv").c_str(), 0600), 0);
  // Read as a file, this link would deliver zero bytes without end; 8.csv is next in line once
  // 9.csv is ruled out.
  std::filesystem::create_symlink("/dev/zero", dir.path() / "8.csv");
  auto result = kiosk::get_thermometer_data(dir.str());
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->datetime, "2026-12-15 10:00:00");
}
#endif

TEST(ThermometerCommand, AnswersTheReadingAsJsonInFieldOrder) {
  TempDir dir("thermo");
  // The two values differ in form on purpose: one has two decimals, the other a zero after the
  // comma.
  dir.write("1.csv", reading("2026-12-15 10:00:00", "23,05", "40,0"));
  kiosk::CommandBodies bodies;
  // Installs the device commands into `bodies`, so it has to come before the call below.
  kiosk::install_device_bodies(bodies, kiosk::NativeSettings{});
  auto json = bodies.get_thermometer_data(dir.str());
  ASSERT_TRUE(json.has_value()) << json.error();
  // Comparing the dumped text, not the values, also fixes the order of the fields and the form of
  // the numbers: "23,05" becomes 23.05, and "40,0" stays 40.0 and does not shrink to 40.
  EXPECT_EQ(json->dump(), R"({"datetime":"2026-12-15 10:00:00","temperature":23.05,"humidity":40.0})");

  auto missing = bodies.get_thermometer_data(dir.str() + "/nope");
  ASSERT_FALSE(missing.has_value());
  // The command must hand on the reader's error text unchanged.
  EXPECT_EQ(missing.error(), "Failed to read directory: No such file or directory");
}
