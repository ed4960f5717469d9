/*
 * Turns the command line into Options, starting from defaults and overwriting them flag by flag.
 * Arguments are taken strictly in pairs of flag and value, and the first bad one ends parsing with
 * an error. The helpers check numbers and load the key file, so settings hold only values that
 * passed their checks.
 */
#include "devhost_options.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

#include "kiosk/build_settings.hpp"

namespace kiosk::devhost {

namespace {

Result<int> read_port(const std::string& text) {
  int port = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars reports overflow through ec and stops at the first character it cannot use, so the
  // end check is what refuses "80x". Zero is allowed, as it asks for a free port.
  if (ec != std::errc{} || end != text.data() + text.size() || port < 0 || port > 65535) {
    return fail("invalid port: " + text);
  }
  return port;
}

Result<long> read_seconds(const std::string& text) {
  long seconds = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The range is 1 to 3600, so a limit of zero cannot be set.
  if (ec != std::errc{} || end != text.data() + text.size() || seconds < 1 || seconds > 3600) {
    return fail("invalid number of seconds: " + text);
  }
  return seconds;
}

Result<std::string> read_key_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // The message carries the path only, never the content.
  if (!file) return fail("cannot read the service key file " + path);
  std::ostringstream content;
  content << file.rdbuf();
  std::string key = content.str();
  // Editors leave a final newline; a key never ends in white space.
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ' || key.back() == '\t')) {
    key.pop_back();
  }
  // A file with nothing but white space gives an empty key, not an error.
  return key;
}

}  // namespace

Result<Options> parse_options(const std::vector<std::string>& args) {
  Options options;
  options.settings.strapi_url = "http://127.0.0.1:1337";
  options.settings.scale_port = std::string(build::scale_port);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // No flag stands alone, so this check comes before the flag is even recognised. A repeated
    // flag takes its last value.
    if (i + 1 >= args.size()) return fail("missing value for " + flag);
    const std::string& value = args[++i];
    if (flag == "--port") {
      auto port = read_port(value);
      if (!port) return fail(port.error());
      options.port = *port;
    } else if (flag == "--backend") {
      std::string url = value;
      while (!url.empty() && url.back() == '/') url.pop_back();
      if (!url.starts_with("http://") && !url.starts_with("https://")) {
        return fail("the backend address must start with http:// or https://");
      }
      options.settings.strapi_url = url;
    } else if (flag == "--service-key-file") {
      auto key = read_key_file(value);
      if (!key) return fail(key.error());
      options.settings.strapi_api_key = std::move(*key);
    } else if (flag == "--backend-stall-seconds") {
      auto seconds = read_seconds(value);
      if (!seconds) return fail(seconds.error());
      options.settings.backend_stall_seconds = *seconds;
    } else if (flag == "--backend-command-seconds") {
      auto seconds = read_seconds(value);
      if (!seconds) return fail(seconds.error());
      options.settings.backend_command_seconds = *seconds;
    } else if (flag == "--scale-port") {
      options.settings.scale_port = value;
    } else if (flag == "--env") {
      if (value != "development" && value != "production") {
        return fail("--env takes development or production");
      }
      options.settings.development = value == "development";
    } else {
      return fail("unknown option " + flag);
    }
  }
  // read_port refuses negative numbers, so a port still at -1 means the flag was not given.
  if (options.port < 0) return fail("--port is required");
  return options;
}

}  // namespace kiosk::devhost
