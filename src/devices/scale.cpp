/*
 * Weighs and tares over a serial port that is opened for each command. Both commands get their
 * port from open_scale_port(), which prefers a recognised USB adapter to the configured name, and
 * talk through send_request(). A tare ends with a weight reading, so both return a weight.
 * Failures travel up as error texts, and the port's owner releases it on each way out.
 */
#include "devices/scale.hpp"

#include <span>
#include <thread>

#include "devices/scale_protocol.hpp"
#include "devices/utf8.hpp"

namespace kiosk::scale {
namespace {

// Waited between a request and the reading of its reply, and once more between a tare and the
// weighing after it.
constexpr std::chrono::milliseconds exchange_pause{100};

// Sends REQUEST, waits the pause, and reads one reply as text: the bytes that
// came followed by the zeros that fill the rest of the buffer.
Result<std::string> send_request(serial::Port& port, std::span<const std::byte> request) {
  if (auto written = port.write_all(request); !written)
    return fail("Failed to write command bytes to serial port: " + written.error());
  std::this_thread::sleep_for(exchange_pause);
  // Zeroed beforehand because the number of bytes read is not kept: after a two-byte "OK" the rest
  // stays zero. parse_weight() drops these zeros as noise, and tare_scale() strips them.
  std::string buffer(reply_buffer_size, '\0');
  auto got = port.read(std::as_writable_bytes(std::span(buffer.data(), buffer.size())));
  if (!got) return fail("Failed to read from serial port: " + got.error());
  // The pattern matching behind parse_weight() skips its own UTF-8 check, so invalid bytes are
  // turned away here. The zeros are valid UTF-8 and do no harm.
  if (auto bad = utf8_error(buffer)) return fail("Failed to convert serial data to string: " + *bad);
  return buffer;
}

}  // namespace

std::string too_many_attempts_text(int attempts) {
  return "No valid weight reading from the scale after " + std::to_string(attempts) + " attempts";
}

Scale::Scale(serial::PortSystem& ports, ScaleOptions options, std::ostream& out)
    : ports_(ports), options_(std::move(options)), out_(out) {}

void Scale::say(const std::string& line) {
  out_ << line << std::flush;
}

void Scale::diagnose(const std::string& line) {
  if (options_.development) say(line);
}

std::string Scale::get_port_name() {
  if (!options_.port_setting.empty()) {
    diagnose("Using port specified in .env file: " + options_.port_setting + "\n");
    return options_.port_setting;
  }
  diagnose(std::string("No port specified in .env file, using default port: ") + default_port_name + "\n");
  return default_port_name;
}

// The first matching adapter in the list wins, even when a port is configured. A failed listing is
// not an error to the caller: it falls back to the setting or the default, just as when nothing
// matches.
std::string Scale::find_scale_port() {
  auto listed = ports_.list_ports();
  if (!listed) {
    diagnose("Error finding ports: " + listed.error() + "\n");
    return get_port_name();
  }
  for (const auto& port : *listed) {
    if (port.kind != serial::PortKind::usb || !port.manufacturer) continue;
    if (matches_scale_manufacturer(*port.manufacturer)) return port.name;
  }
  return get_port_name();
}

Result<std::unique_ptr<serial::Port>> Scale::open_scale_port() {
  const std::string name = find_scale_port();
  auto port = ports_.open(name, serial::OpenOptions{});
  if (!port) {
    diagnose("Failed to open port: " + port.error() + "\n");
    // The caller gets this fixed text; the cause appears only in the development diagnostics.
    return fail("Failed to open port.");
  }
  return port;
}

Result<float> Scale::read_weight(serial::Port& port) {
  // A reply without a weight leads to a new request, while a failed exchange ends the command at
  // once. With 10 attempts the pauses alone add up to one second. A limit of zero or less fails
  // without sending anything.
  for (int attempt = 0; attempt < options_.max_weight_attempts; ++attempt) {
    auto reply = send_request(port, weight_request);
    if (!reply) return fail(reply.error());
    if (auto weight = parse_weight(*reply)) {
      say("Weight: " + format_weight(*weight) + "\n");
      return *weight;
    }
  }
  return fail(too_many_attempts_text(options_.max_weight_attempts));
}

Result<float> Scale::get_scale_weight() {
  auto port = open_scale_port();
  if (!port) return fail(port.error());
  return read_weight(**port);  // the port closes as it goes out of scope
}

Result<float> Scale::tare_scale() {
  auto port = open_scale_port();
  if (!port) return fail(port.error());
  auto reply = send_request(**port, tare_request);
  if (!reply) return fail(reply.error());
  std::string acknowledgement = strip_trailing_zeros(*reply);
  // Only the zeros were removed, so whatever else comes with the "OK", even a line ending, fails
  // the tare and is shown in the error.
  if (acknowledgement != "OK") return fail("Failed to tare scale, response: " + acknowledgement);
  std::this_thread::sleep_for(exchange_pause);
  return read_weight(**port);
}

}  // namespace kiosk::scale
