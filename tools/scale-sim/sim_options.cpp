/*
 * Turns the command line into an Options value, or into an error at the first argument it cannot
 * use. parse_options walks argv once, and its helper lambdas share the loop index, so taking an
 * option's value also steps past it. Numbers go through to_number, and the tare reply goes through
 * decode_escapes before it is stored. A repeated option overwrites the earlier value.
 */
#include "sim_options.hpp"

#include <charconv>
#include <cstdlib>

namespace scale_sim {

const char* usage_text =
    "usage: scale-sim [--link PATH] [--weight W] [--control FILE] [--noise [AMPLITUDE]]\n"
    "                 [--delay MS] [--malformed] [--non-utf8] [--silent] [--tare-reply TEXT]\n"
    "  --link PATH        make PATH a symbolic link to the terminal (removed on SIGTERM;\n"
    "                     removing it stops the simulator)\n"
    "  --lease FILE       stop once FILE is gone (for callers that cannot signal)\n"
    "  --weight W         gross weight on the plate (default 0)\n"
    "  --control FILE     re-read the gross weight from FILE on every request; replace the\n"
    "                     file by a rename so a request never sees it half written\n"
    "  --noise [A]        add random jitter of up to +-A to each reading of a loaded plate (default A 0.05)\n"
    "  --delay MS         wait MS milliseconds before each reply\n"
    "  --malformed        weight replies that never parse\n"
    "  --non-utf8         weight replies holding 0xFF bytes\n"
    "  --silent           never answer\n"
    "  --tare-reply TEXT  answer tare requests with TEXT (escapes \\r \\n \\0 \\xHH; default OK);\n"
    "                     an OK reply zeroes the scale at the current gross weight\n";

namespace {

std::optional<double> to_number(const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters: "12" gives 12, but "12g" gives nothing, as does an
  // empty text.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string decode_escapes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      // This takes a single digit, unlike C's octal escapes: \012 gives a NUL byte followed by the
      // characters 1 and 2.
      case '0':
        out += '\0';
        break;
      case 'x':
        // Here i is at the x, so both digits must lie at i + 1 and i + 2. For \x41, i is 1 and the
        // size is 4, so "41" is read and the byte is 0x41. For \x4 the size is 3, so \x is copied
        // literally and the 4 follows in the next round.
        if (i + 2 < text.size()) {
          out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      default:
        // The backslash is dropped and the character kept, which is also how a doubled backslash
        // becomes a single one.
        out += c;
    }
  }
  return out;
}

kiosk::Result<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Returns nothing, and leaves i alone, when the option is the last argument.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    auto number = [&]() -> std::optional<double> {
      auto text = value();
      return text ? to_number(*text) : std::nullopt;
    };
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a bad argument later in the line still gives an error.
      options.help = true;
    } else if (arg == "--lease") {
      auto v = value();
      if (!v) return kiosk::fail("--lease needs a path");
      options.lease = *v;
    } else if (arg == "--link") {
      auto v = value();
      if (!v) return kiosk::fail("--link needs a path");
      options.link = *v;
    } else if (arg == "--weight") {
      auto v = number();
      if (!v) return kiosk::fail("--weight needs a number");
      options.weight = *v;
    } else if (arg == "--control") {
      auto v = value();
      if (!v) return kiosk::fail("--control needs a file");
      options.control_file = *v;
    } else if (arg == "--noise") {
      options.noise = 0.05;
      if (i + 1 < argc) {
        // The amplitude is optional, so the next argument is tested before i moves. In "--noise
        // --silent" the test fails, 0.05 stays, and the loop then handles --silent as an option of
        // its own.
        if (auto amplitude = to_number(argv[i + 1])) {
          options.noise = *amplitude;
          ++i;
        }
      }
    } else if (arg == "--delay") {
      auto v = number();
      if (!v || *v < 0) return kiosk::fail("--delay needs milliseconds");
      // The fraction is cut off, so 1.9 becomes 1 millisecond.
      options.delay_ms = static_cast<int>(*v);
    } else if (arg == "--malformed") {
      options.malformed = true;
    } else if (arg == "--non-utf8") {
      options.non_utf8 = true;
    } else if (arg == "--silent") {
      options.silent = true;
    } else if (arg == "--tare-reply") {
      auto v = value();
      if (!v) return kiosk::fail("--tare-reply needs a text");
      options.tare_reply = decode_escapes(*v);
    } else {
      return kiosk::fail("unknown argument " + arg);
    }
  }
  return options;
}

}  // namespace scale_sim
