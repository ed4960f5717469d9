#pragma once
// The service's operations, independent of the HTTP transport: every call
// takes the parsed request and answers a status with a JSON body.
#include <map>
#include <atomic>
#include <mutex>
#include <semaphore>
#include <shared_mutex>  // std::shared_lock
#include <optional>
#include <string>
#include <vector>

#include "api_error.hpp"
#include "auth_tokens.hpp"
#include "decode_budget.hpp"
#include "face_match.hpp"
#include "login_throttle.hpp"
#include "media_store.hpp"
#include "record_reader.hpp"
#include "read_connections.hpp"
#include "record_writer.hpp"
#include "schema.hpp"
#include "service_options.hpp"
#include "upload_allowance.hpp"
#include "sqlite_db.hpp"
#include "writer_first_lock.hpp"

namespace content {

struct Reply {
  int status = 200;
  kiosk::Json body;
  int retry_after_seconds = 0;  // sent as Retry-After when set
};

Reply error_reply(const ApiError& error);

struct UploadPart {
  std::string field;  // after "files."
  std::string filename;
  std::string content_type;
  std::string content;
};

// Who sent a request, from its Authorization header.
struct Caller {
  enum class Kind { None, ServiceKey, User, Invalid, Expired } kind = Kind::None;
  std::int64_t user_id = 0;
  std::string label() const;
  Viewer viewer() const;
};

class ContentService {
 public:
  static kiosk::Result<std::unique_ptr<ContentService>> open(const ServiceOptions& options);

  Caller identify(const std::string& authorization_header);

  Reply list(const std::string& name, const std::string& query, const Viewer& viewer);
  Reply read(const std::string& name, const std::string& id, const std::string& query, const Viewer& viewer);
  // Writes come from a signed-in user (`user_id`); records that belong to a user are
  // written only by that user.
  Reply create(const std::string& name, const std::string& query, const kiosk::Json& data,
               const std::vector<UploadPart>& files, std::int64_t user_id);
  Reply update(const std::string& name, const std::string& id, const std::string& query, const kiosk::Json& data,
               const std::vector<UploadPart>& files, std::int64_t user_id);
  Reply remove(const std::string& name, const std::string& id, const std::string& query, std::int64_t user_id);
  Reply read_config(const std::string& query, const Viewer& viewer);
  Reply update_config(const std::string& query, const kiosk::Json& data);

  // `address` is the client's: failed tries slow down further ones per user name and per address.
  Reply login(const kiosk::Json& body, const std::string& address);
  Reply me(std::int64_t user_id, const std::string& query);
  Reply face_login(const kiosk::Json& body, const std::string& address);

  // Test hooks.
  kiosk::Result<void> reset();
  void advance_clock(std::int64_t seconds);
  void freeze_clock();  // the token clock stops at its present reading until the next reset

  MediaStore& media() { return media_; }
  const ServiceOptions& options() const { return options_; }

 private:
  ContentService(ServiceOptions options, Database db);
  struct Target {
    const Collection* collection;
    std::int64_t id;
    PopulateTree populate;
  };
  // The record a read or delete names: 404 for an unknown collection or id.
  ApiResult<Target> target_of(const std::string& name, const std::string& id_text, const std::string& query,
                              bool for_write) const;
  // The caller holds the lock, shared at least.
  ApiResult<kiosk::Json> load(Database& db, const Target& target, const Viewer& viewer);
  kiosk::Result<void> apply_seed();
  std::int64_t now_seconds() const;
  // The caller holds the lock, shared at least when DB is a read connection.
  Reply saved(Database& db, const Collection& c, std::int64_t id, const std::string& query, const Viewer& viewer);
  Reply write(const std::string& name, std::optional<std::string> id, const std::string& query, const kiosk::Json& data,
              const std::vector<UploadPart>& files, std::int64_t user_id);
  ApiResult<kiosk::Json> user_record(Database& db, std::int64_t id, const PopulateTree& populate, const Viewer& viewer);

  ServiceOptions options_;
  Database db_;
  const Schema& schema_;
  MediaStore media_;
  TokenSigner signer_;
  // Held by every operation on db_, which does every write; reads share it, each on a connection of
  // readers_. A waiting write goes before reads that come after it, so steady reads cannot hold it off.
  WriterFirstLock mutex_;
  ReadConnections readers_;
  std::int64_t clock_offset_seconds_ = 0;
  std::optional<std::int64_t> frozen_seconds_;
  std::map<std::string, std::string> password_hashes_;  // seed passwords hashed once per process
  // An unknown user name is checked against this, so that it costs what a known one does.
  std::string stand_in_hash_;
  // Each check takes tens of MiB for a tenth of a second: a burst of logins queues here instead.
  std::counting_semaphore<> password_checks_{4};
  // Uploads' decoded pixels: a request waits for its share on an upload worker, never on one the
  // reads need.
  DecodeBudget decodes_;
  std::atomic<std::int64_t> throttle_offset_seconds_{0};  // the test clock, for the throttle's waits
  LoginThrottle throttle_;
  // Face records' descriptors by record id, read at start: a face sign-in compares, it parses
  // nothing. Each write of a face record mends its own entry, so no sign-in reads them all again.
  // Changed under mutex_ held alone, read under it shared.
  std::map<std::int64_t, FaceCandidate> faces_;
  kiosk::Result<void> load_faces();
  // The caller holds mutex_ alone: the entry of face record `id` as stored now.
  kiosk::Result<void> refresh_face(std::int64_t id);
  // Uploaded files a write took out of a record (queued in the database with that write) are
  // removed from it and the media directory by the first write kMediaGraceSeconds later when
  // still unused. Under mutex_.
  static constexpr std::int64_t kMediaGraceSeconds = 600;
  // What each user's uploads may add to the media folder in a day.
  UploadAllowance upload_allowance_{static_cast<std::uint64_t>(options_.upload_mib_per_day) << 20};
  void sweep_media();
};

}  // namespace content
