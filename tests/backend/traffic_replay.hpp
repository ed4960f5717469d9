#pragma once
// Sends recorded requests again to a service started on the recording's seed:
// each with a credential of its recorded kind (a user's own fresh token,
// signed in with the seed's password), its uploads made again, and media
// addresses (in paths and bodies) and record ids in paths translated to the
// ones this service gave the same records.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "recorded_traffic.hpp"
#include "service_process.hpp"

namespace content_test {

struct ReplayedAnswer {
  int status = 0;                          // 0: no answer
  std::string error;                       // an error answer's message
  std::optional<std::int64_t> created_id;  // a POST's new record's
};

// Whether an answer is one of the service's limits refusing the request: 413,
// 429, 503, the front's refusals of long targets and heads, a 400 naming a
// limit, or no answer at all.
bool limit_refusal(int status, const std::string& error);

class TrafficReplay {
 public:
  // `seed`: the seed file the service started from, for the users' passwords.
  TrafficReplay(const ServiceProcess& service, const std::filesystem::path& seed);

  ReplayedAnswer send(const RecordedRequest& request);

  // Signs every user of the seed in now, and takes another replay's tokens, so
  // that many replays on one service sign each user in once.
  void sign_in_everyone();
  const std::map<std::string, std::string>& tokens() const { return tokens_; }
  void adopt_tokens(const std::map<std::string, std::string>& tokens) { tokens_ = tokens; }

 private:
  httplib::Headers credential(const std::string& auth);
  std::string target_of(const RecordedRequest& request) const;
  httplib::Result deliver(const RecordedRequest& request, const std::string& target, const httplib::Headers& headers);
  void learn(const RecordedRequest& request, const kiosk::Json& answer);
  kiosk::Json body_of(const RecordedRequest& request) const;

  const ServiceProcess& service_;
  httplib::Client client_;
  std::map<std::string, std::string> passwords_;  // user name -> the seed's password
  std::map<std::string, std::string> tokens_;     // user name -> this service's token
  // Stored files as this service's answers gave them, by id: media names are random.
  std::map<std::int64_t, kiosk::Json> files_;
  // Per collection, a recorded record id -> the id this service gave the same POST. The page
  // sends some POSTs together (a kit's log entries), and the service may take them in another order.
  std::map<std::string, std::map<std::string, std::string>> ids_;
};

}  // namespace content_test
