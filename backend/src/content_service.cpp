/*
 * Answers lists, single reads, writes with files, the configuration record and two kinds of
 * sign-in, each as a Reply of status and JSON. A read leases a connection from readers_ and holds
 * mutex_ shared; a write works on db_ and holds mutex_ alone, so the stored rows and the face
 * index in faces_ change together. Slow work, such as storing pictures, hashing passwords and
 * waiting out a throttle delay, is done without the lock, and what it relied on is checked again
 * once the lock is held. A sign-in ends in a signed token, which identify turns back into a Caller
 * on later requests.
 */
#include "content_service.hpp"

#include <charconv>
#include <filesystem>
#include <thread>

#include "datetime.hpp"
#include "face_match.hpp"
#include "media_sweep.hpp"
#include "image_formats.hpp"
#include "json_input.hpp"
#include "migrate.hpp"
#include "query_plan.hpp"
#include "record_owner.hpp"
#include "request_limits.hpp"
#include "seed_loader.hpp"
#include "text_fold.hpp"
#include "write_rules.hpp"

namespace content {
namespace {

Reply ok(kiosk::Json data, kiosk::Json meta = kiosk::Json::object()) {
  return Reply{200, kiosk::Json{{"data", std::move(data)}, {"meta", std::move(meta)}}};
}

Reply not_found() {
  return error_reply(ApiError{404, "NotFoundError", "Not Found"});
}
Reply too_many_tries(std::chrono::milliseconds wait) {
  // Rounded up, so that a client that waits the stated time is not early: 1500 ms gives 2 s, and 1
  // ms gives 1 s.
  const int seconds = static_cast<int>((wait.count() + 999) / 1000);
  Reply reply = error_reply(ApiError{429, "TooManyRequestsError",
                                     "Too many failed sign-ins: try again in " + std::to_string(seconds) + " s"});
  reply.retry_after_seconds = seconds;
  return reply;
}

// The page keeps one face per user (a registration only when the user has none); a few more
// leave room for a registration made again, while the face index stays as small as the staff.
constexpr std::int64_t kMostFaceRecordsPerUser = 5;

// Whether the user may create one more face record.
ApiResult<void> face_record_room(Database& db, std::int64_t user_id) {
  // The limit is on records already held: a user with 4 may add a fifth, a user with 5 is refused.
  // The answer holds only as long as no other write comes between, so write asks twice.
  auto rows = db.query("SELECT COUNT(*) FROM user_medias WHERE user_id = ?", {user_id});
  if (!rows) return std::unexpected(storage_error(rows.error()));
  const auto* held = rows->empty() ? nullptr : std::get_if<std::int64_t>(&(*rows)[0][0]);
  if (held && *held >= kMostFaceRecordsPerUser)
    return std::unexpected(ApiError{400, "ValidationError",
                                    "A user keeps at most " + std::to_string(kMostFaceRecordsPerUser) +
                                        " face records: delete one before registering another"});
  return {};
}

Reply forbidden() {
  return error_reply(ApiError{403, "ForbiddenError", "Forbidden"});
}

// The whole text must be a positive decimal number: "12" gives 12, while "", "12a", "+3", "0" and
// a number past 64 bits give nothing. The callers answer that with 404, like an id that has no
// record.
std::optional<std::int64_t> parse_id(const std::string& text) {
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v < 1) return std::nullopt;
  return v;
}

// The populate part of a query; a single-record read ignores the list keys.
ApiResult<PopulateTree> populate_of(const std::string& query) {
  auto params = parse_query(query);
  if (!params) return api_fail(400, "ValidationError", params.error());
  const ParamNode* populate = params->child("populate");
  if (!populate) return PopulateTree{};
  return parse_populate(*populate);
}

// A seed ending in .json is used as a path as it stands; any other is a name inside seed_dir, so
// "demo" becomes demo.json there.
std::string seed_path(const ServiceOptions& o) {
  if (o.seed.ends_with(".json")) return o.seed;
  return (std::filesystem::path(o.seed_dir) / (o.seed + ".json")).string();
}

// The relations loaded with a user who signs in by face. face_login reads user_media and locations
// out of the result, so those two must stay in the list.
const std::string kUserPopulate =
    "user_media,user_media.photo,locations,locations.department,locations.module_role,"
    "locations.module_role.modules,locations.module_role.modules.submodules";

}  // namespace

Reply error_reply(const ApiError& e) {
  return Reply{e.status, kiosk::Json{{"data", nullptr},
                                     {"error", {{"status", e.status}, {"name", e.name}, {"message", e.message}}}}};
}

// Names the kind of caller and, for a user, the id; the credential itself is not part of the
// label.
std::string Caller::label() const {
  switch (kind) {
    case Kind::None:
      return "none";
    case Kind::ServiceKey:
      return "service-key";
    case Kind::User:
      return "user:" + std::to_string(user_id);
    case Kind::Expired:
      return "expired-token";
    default:
      return "invalid";
  }
}

// Every kind but User becomes the Key viewer, None, Invalid and Expired included: this only
// chooses how records are seen and refuses nobody.
Viewer Caller::viewer() const {
  if (kind == Kind::User) return Viewer{Viewer::Kind::User, user_id};
  return Viewer{Viewer::Kind::Key, 0};
}

ContentService::ContentService(ServiceOptions options, Database db)
    : options_(std::move(options)),
      db_(std::move(db)),
      schema_(Schema::instance()),
      media_(options_.media_dir),
      signer_(options_.jwt_secret, options_.token_lifetime_seconds),
      // A few: each keeps a page cache of its own, and reads of the page take milliseconds. One
      // address holds at most 3, so others always find one, and one address's heavy reads (each
      // holds several times its answer while it is made) stay few at a time.
      readers_(options_.db_path, 5, 3),
      decodes_(kMaxDecodeBytes + kDecodeReserveBytes, kMaxDecodeBytes, kMostDecodesPerUser),
      throttle_(SignInPolicy{}, [this] {
        // A steady clock, so a change of the system time neither shortens nor lengthens a wait.
        // advance_clock moves it through the offset, while freeze_clock does not stop it. The
        // sign-ins call the throttle without holding mutex_.
        return std::chrono::steady_clock::now() + std::chrono::seconds(throttle_offset_seconds_.load());
      }) {}

// Takes no lock, since no other thread has the service before it is returned. The media directory
// is made before the service is constructed, and the schema, the seed and the configuration record
// are committed together: a return on an error before that leaves the setup uncommitted.
kiosk::Result<std::unique_ptr<ContentService>> ContentService::open(const ServiceOptions& options) {
  auto db = Database::open(options.db_path);
  if (!db) return kiosk::fail(db.error());
  std::error_code ec;
  std::filesystem::create_directories(options.media_dir, ec);
  if (ec) return kiosk::fail("cannot create the media directory " + options.media_dir + ": " + ec.message());
  std::unique_ptr<ContentService> service(new ContentService(options, std::move(*db)));
  // login checks the password for an unknown name against this hash. It is made by the same
  // hash_password as a user's, so the check costs the same, and it is made once here because
  // hashing is slow.
  auto stand_in = hash_password(options.jwt_secret + " stands in for an unknown user");
  if (!stand_in) return kiosk::fail(stand_in.error());
  service->stand_in_hash_ = *stand_in;
  Database& stored = service->db_;
  Transaction setup(stored);  // schema and seed in one go: far fewer disk writes
  auto fresh = migrate(stored, Schema::instance());
  if (!fresh) return kiosk::fail("cannot create the schema: " + fresh.error());
  // Seeded only when migrate reports a new database, so a restart keeps the records already
  // stored.
  if (*fresh && !options.seed.empty())
    if (auto seeded = service->apply_seed(); !seeded) return kiosk::fail(seeded.error());
  // What a service from before left unused (its list of released files was in memory) gets the
  // grace of a file released now: a kit-log entry naming it may still be on its way.
  if (auto queued = queue_unused_files(stored, Schema::instance(), service->now_seconds()); !queued)
    return kiosk::fail("cannot queue unused files: " + queued.error().message);
  // The single configuration record always exists.
  std::string now = format_instant(now_millis());
  // On a restart the row is there already, and OR IGNORE leaves its contents and both times as
  // they are.
  if (auto made = stored.run("INSERT OR IGNORE INTO config (id, createdAt, updatedAt) VALUES (1, ?, ?)", {now, now});
      !made)
    return kiosk::fail(made.error());
  if (auto done = setup.commit(); !done) return kiosk::fail(done.error());
  if (auto faces = service->load_faces(); !faces) return kiosk::fail("cannot read the face records: " + faces.error());
  return service;
}

// A replaced photo waits a while before it goes: the kit-log entry that names it is posted
// after the save that replaced it. A failed sweep (its cause is on standard error) changes
// nothing and is tried again at the next write.
void ContentService::sweep_media() {
  (void)sweep_released(db_, schema_, media_, now_seconds() - kMediaGraceSeconds);
}

// Both callers open a transaction first and commit it afterwards; nothing is committed here.
kiosk::Result<void> ContentService::apply_seed() {
  std::string now = format_instant(now_millis());
  if (auto made = db_.run("INSERT OR IGNORE INTO config (id, createdAt, updatedAt) VALUES (1, ?, ?)", {now, now});
      !made)
    return kiosk::fail(made.error());
  return load_seed(db_, schema_, media_, seed_path(options_), [this](const std::string& password) {
    // Hashes are remembered by password for the life of the service, so a reset that loads the
    // same seed again does not pay for the slow hashing a second time. A failed hash is not
    // remembered.
    auto found = password_hashes_.find(password);
    if (found != password_hashes_.end()) return kiosk::Result<std::string>(found->second);
    auto hash = hash_password(password);
    if (hash) password_hashes_[password] = *hash;
    return hash;
  });
}

// Brings the service back to its seeded state while it runs. mutex_ is held alone throughout, so
// no request sees the tables between the drop and the new seed.
kiosk::Result<void> ContentService::reset() {
  std::lock_guard lock(mutex_);
  faces_.clear();
  // Read before drop_all, because these rows are where the names of the stored files and of their
  // smaller formats are found.
  auto files = db_.query("SELECT url, formats FROM files");
  if (files)
    for (const auto& row : *files) {
      kiosk::Json file{{"url", sql_to_json(FieldKind::String, row[0])},
                       {"formats", sql_to_json(FieldKind::Json, row[1])}};
      media_.discard(file);
    }
  Transaction batch(db_);
  if (auto dropped = drop_all(db_, schema_); !dropped) return dropped;
  if (auto made = migrate(db_, schema_); !made) return kiosk::fail(made.error());
  // These live in memory, so dropping the tables does not touch them: without these lines a clock
  // moved earlier, or failed sign-ins and uploads counted earlier, would carry over.
  // password_hashes_ is kept, as a hash depends on its password and not on the records.
  clock_offset_seconds_ = 0;
  frozen_seconds_.reset();
  throttle_offset_seconds_ = 0;
  throttle_.clear();
  upload_allowance_.clear();
  if (!options_.seed.empty())
    if (auto seeded = apply_seed(); !seeded) return seeded;
  std::string now = format_instant(now_millis());
  if (auto made = db_.run("INSERT OR IGNORE INTO config (id, createdAt, updatedAt) VALUES (1, ?, ?)", {now, now});
      !made)
    return made;
  if (auto committed = batch.commit(); !committed) return committed;
  // The record ids were given out anew by the seed, so the face index is built again from the
  // committed rows.
  return load_faces();
}

// Moves two clocks together: the one behind token expiry, upload allowances and the grace of
// released files, and the throttle's own. Advancing by the token lifetime makes every token issued
// until now expire.
void ContentService::advance_clock(std::int64_t seconds) {
  std::lock_guard lock(mutex_);
  clock_offset_seconds_ += seconds;
  throttle_offset_seconds_ += seconds;
}

void ContentService::freeze_clock() {
  std::lock_guard lock(mutex_);
  // A second call changes nothing: the clock stays at the instant of the first.
  if (!frozen_seconds_) frozen_seconds_ = now_millis() / 1000;
}

std::int64_t ContentService::now_seconds() const {
  // The offset is added to a frozen clock too, so it can still be moved by hand: frozen at 1000
  // and advanced by 60 it reads 1060.
  return (frozen_seconds_ ? *frozen_seconds_ : now_millis() / 1000) + clock_offset_seconds_;
}

// Turns the Authorization value into a Caller and reports a bad credential as a kind, not as an
// error. The service key is compared first, since that needs neither the database nor the lock;
// anything else is tried as a user's token.
Caller ContentService::identify(const std::string& header) {
  Caller caller;
  // No header at all leaves the Caller as constructed, which is kept apart from Invalid, a header
  // that was sent and could not be used.
  if (header.empty()) return caller;
  const std::string prefix = "Bearer ";
  if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) {
    caller.kind = Caller::Kind::Invalid;
    return caller;
  }
  std::string credential = header.substr(prefix.size());
  if (secrets_equal(credential, options_.service_key)) {
    caller.kind = Caller::Kind::ServiceKey;
    return caller;
  }
  // Every user-token request passes here: a read of its own, so it never waits behind another read.
  auto lease = readers_.lease();
  // Without a connection the user cannot be looked up, so the token is not accepted on its
  // signature alone.
  if (!lease) {
    caller.kind = Caller::Kind::Invalid;
    return caller;
  }
  std::shared_lock lock(mutex_);
  std::int64_t user_id = 0;
  auto check = signer_.verify(credential, now_seconds(), user_id);
  if (check == TokenSigner::Check::Expired) {
    caller.kind = Caller::Kind::Expired;
    return caller;
  }
  if (check != TokenSigner::Check::Valid) {
    caller.kind = Caller::Kind::Invalid;
    return caller;
  }
  // A signature and an expiry say nothing about whether the user still exists. This lookup is what
  // ends the tokens of a deleted user before their time runs out.
  auto rows = lease->db().query("SELECT 1 FROM users WHERE id = ?", {user_id});
  if (!rows || rows->empty()) {
    caller.kind = Caller::Kind::Invalid;
    return caller;
  }
  caller.kind = Caller::Kind::User;
  caller.user_id = user_id;
  return caller;
}

// Everything that can be refused from the request alone is refused before a connection is leased.
// A collection with a single record is answered by read_config, so its data is an object and not
// an array.
Reply ContentService::list(const std::string& name, const std::string& query, const Viewer& viewer) {
  const Collection* c = schema_.find(name);
  if (!c || !c->exposed) return not_found();
  if (c->single_record) return read_config(query, viewer);
  if (c->owner_reads_only && viewer.kind == Viewer::Kind::Key) return forbidden();
  auto params = parse_query(query);
  if (!params) return error_reply(ApiError{400, "ValidationError", params.error()});
  auto plan = plan_list(schema_, *c, *params);
  if (!plan) return error_reply(plan.error());
  // The parentheses keep the viewer's condition in force over the whole filter: in "a OR b AND
  // own" the AND binds first, and rows that match a would come back whoever owns them. The
  // condition goes last, as its parameters are added to those the plan already has.
  if (auto own = viewer.owner_condition(*c, "t0", plan->where.params); !own.empty())
    plan->where.sql = plan->where.sql.empty() ? own : "(" + plan->where.sql + ") AND " + own;
  // The lease comes before the lock here and in the other reads. A read that waited for a
  // connection while holding mutex_ shared would keep writes waiting with it.
  auto lease = readers_.lease();
  if (!lease) return error_reply(storage_error(lease.error()));
  std::shared_lock lock(mutex_);
  RecordReader reader(lease->db(), schema_, viewer);
  auto page = reader.list(*c, *plan);
  if (!page) return error_reply(page.error());
  // Rounded up: 41 records at 20 a page give (41 + 19) / 20 = 3 pages, and no records give 0. A
  // page size of 0 is answered apart, as it cannot divide.
  std::int64_t page_count = plan->page_size == 0 ? 0 : (page->total + plan->page_size - 1) / plan->page_size;
  kiosk::Json meta{
      {"pagination",
       {{"page", plan->page}, {"pageSize", plan->page_size}, {"pageCount", page_count}, {"total", page->total}}}};
  return ok(std::move(page->data), std::move(meta));
}

// The checks read and remove have in common, made without the database. An unknown collection, a
// hidden one and a single-record one all answer 404, so a client cannot tell them apart; 403 is
// for a collection that can be seen but not written.
ApiResult<ContentService::Target> ContentService::target_of(const std::string& name, const std::string& id_text,
                                                            const std::string& query, bool for_write) const {
  const Collection* c = schema_.find(name);
  if (!c || !c->exposed || c->single_record) return std::unexpected(ApiError{404, "NotFoundError", "Not Found"});
  if (for_write && !c->writable) return std::unexpected(ApiError{403, "ForbiddenError", "Forbidden"});
  auto id = parse_id(id_text);
  if (!id) return std::unexpected(ApiError{404, "NotFoundError", "Not Found"});
  auto populate = populate_of(query);
  if (!populate) return std::unexpected(populate.error());
  return Target{c, *id, std::move(*populate)};
}

// Keeps two outcomes apart: a query that failed passes on its own error, and one that found no
// record becomes 404. The caller holds mutex_ and chooses the connection.
ApiResult<kiosk::Json> ContentService::load(Database& db, const Target& target, const Viewer& viewer) {
  RecordReader reader(db, schema_, viewer);
  auto record = reader.one(*target.collection, target.id, target.populate);
  if (!record) return std::unexpected(record.error());
  if (!*record) return std::unexpected(ApiError{404, "NotFoundError", "Not Found"});
  return std::move(**record);
}

Reply ContentService::read(const std::string& name, const std::string& id_text, const std::string& query,
                           const Viewer& viewer) {
  auto target = target_of(name, id_text, query, false);
  if (!target) return error_reply(target.error());
  const Collection& c = *target->collection;
  if (c.owner_reads_only && viewer.kind == Viewer::Kind::Key) return forbidden();
  auto lease = readers_.lease();
  if (!lease) return error_reply(storage_error(lease.error()));
  std::shared_lock lock(mutex_);
  // Asked under the same lock as the load below, so the record cannot change hands between the
  // two. The Key viewer was turned away above.
  if (c.owner_reads_only && viewer.kind == Viewer::Kind::User)
    if (auto owned = check_owner(lease->db(), c, target->id, nullptr, viewer.user_id); !owned)
      return error_reply(owned.error());
  auto record = load(lease->db(), *target, viewer);
  if (!record) return error_reply(record.error());
  return ok(std::move(*record));
}

// Builds the answer to a write by reading the record back, so the client sees it as stored, with
// the relations it asked for. read_config uses it as well, though nothing was saved there.
Reply ContentService::saved(Database& db, const Collection& c, std::int64_t id, const std::string& query,
                            const Viewer& viewer) {
  auto populate = populate_of(query);
  if (!populate) return error_reply(populate.error());
  RecordReader reader(db, schema_, viewer);
  auto record = reader.one(c, id, *populate);
  if (!record) return error_reply(record.error());
  if (!*record) return not_found();
  return ok(std::move(**record));
}

// Serves create, which has no id_text, and update. The first half runs without the exclusive lock:
// rules, sizes, allowances, then storing the files. The second half holds it and decides again on
// what other requests may have changed. Once a file is stored, each refusal up to a successful
// save must discard the uploads, since no record names them yet.
Reply ContentService::write(const std::string& name, std::optional<std::string> id_text, const std::string& query,
                            const kiosk::Json& data, const std::vector<UploadPart>& files, std::int64_t user_id) {
  const Collection* c = schema_.find(name);
  if (!c || !c->exposed || c->single_record) return not_found();
  if (!c->writable) return error_reply(ApiError{403, "ForbiddenError", "Forbidden"});
  std::optional<std::int64_t> id;
  if (id_text) {
    id = parse_id(*id_text);
    if (!id) return not_found();
  }
  // Parsed here only for its refusal; the tree is thrown away. saved parses the query again, but
  // by then the record is stored and an error would come too late to prevent it.
  if (auto populate = populate_of(query); !populate) return error_reply(populate.error());
  if (auto allowed = check_write_rules(schema_, *c, id.has_value(), &data); !allowed)
    return error_reply(allowed.error());
  for (const auto& f : files) {
    if (f.content.size() > kMaxUploadBytes)
      return error_reply(ApiError{413, "PayloadTooLargeError", "File " + f.field + " is larger than 20 MiB"});
    const Field* field = c->field(f.field);
    if (!field || field->kind != FieldKind::Media)
      return error_reply(ApiError{400, "ValidationError", "Invalid file field " + f.field});
    // Decoding takes memory by the pixel: the header says how many before any is made.
    if (auto size = picture_size(f.content);
        size && static_cast<std::int64_t>(size->width) * size->height > kMaxPicturePixels)
      return error_reply(ApiError{400, "ValidationError",
                                  "The picture in files." + f.field + " is " + std::to_string(size->width) + "x" +
                                      std::to_string(size->height) + " pixels; at most " +
                                      std::to_string(kMaxPicturePixels) + " pixels are taken"});
  }
  // The lease and the shared lock end with this block, so neither is held while the photo is
  // stored.
  if (c->owner_reads_only && !id && user_id != 0) {
    // Refused before its photo is stored and reduced; checked again under the lock below.
    auto lease = readers_.lease();
    if (!lease) return error_reply(storage_error(lease.error()));
    std::shared_lock lock(mutex_);
    if (auto room = face_record_room(lease->db(), user_id); !room) return error_reply(room.error());
  }
  std::uint64_t upload_bytes = 0;
  for (const auto& f : files) upload_bytes += f.content.size();
  // Taken for all files of the request together and before any is stored. The charge is made
  // lasting by keep, which is reached only after the record is saved.
  auto allowance = upload_allowance_.take(user_id, upload_bytes, now_seconds());
  if (!allowance)
    return error_reply(ApiError{
        400, "ValidationError",
        "This user's uploads in the last 24 hours would pass " + std::to_string(options_.upload_mib_per_day) + " MiB"});
  std::size_t decoded = 0;
  // One share covers the sum of all files, so a request never holds memory for one picture while
  // asking for the next. A request with nothing to decode takes no share at all.
  for (const auto& f : files) decoded += decode_charge(f.content);
  std::optional<DecodeBudget::Share> share = decoded > 0 ? decodes_.take(decoded, user_id) : std::nullopt;
  if (decoded > 0 && !share) {
    Reply busy = error_reply(ApiError{503, "ServiceUnavailableError",
                                      "Too many of this user's pictures are being reduced: try again shortly"});
    busy.retry_after_seconds = 3;  // about one large picture's reduction
    return busy;
  }
  std::vector<StoredUpload> uploads;
  for (const auto& f : files) {
    auto stored = media_.store(f.filename, f.content, f.content_type);
    if (!stored) {
      // The files stored before the one that failed belong to no record and would stay behind.
      for (const auto& u : uploads) media_.discard(u.file);
      return error_reply(storage_error(stored.error()));
    }
    uploads.push_back({f.field, std::move(*stored)});
  }
  // Decoding is over, so its memory goes back before the wait for mutex_; otherwise other uploads
  // would be held up by whatever this one waits for.
  share.reset();
  std::lock_guard lock(mutex_);
  sweep_media();
  if (auto owned = check_owner(db_, *c, id, &data, user_id); !owned) {
    for (const auto& u : uploads) media_.discard(u.file);
    return error_reply(owned.error());
  }
  // The early count may be out of date. Two creations for a user who holds 4 records can both pass
  // it; here they come one after the other, and the second finds 5 and is refused, with its photo
  // discarded.
  if (c->owner_reads_only && !id)
    if (auto room = face_record_room(db_, user_id); !room) {
      for (const auto& u : uploads) media_.discard(u.file);
      return error_reply(room.error());
    }
  RecordWriter writer(db_, schema_, now_seconds());
  auto saved_id = writer.save(*c, id, data, uploads);
  if (!saved_id) {
    for (const auto& u : uploads) media_.discard(u.file);
    return error_reply(saved_id.error());
  }
  allowance->keep();
  // The face index has to follow the row, or face_login would go on matching the descriptor from
  // before the save. This takes owner_reads_only to mean user_medias, the table that refresh_face
  // and face_record_room query by name: another collection with that flag would need its own
  // handling here and in remove.
  if (c->owner_reads_only)
    if (auto mended = refresh_face(*saved_id); !mended) return error_reply(storage_error(mended.error()));
  return saved(db_, *c, *saved_id, query, Viewer{Viewer::Kind::User, user_id});
}

Reply ContentService::create(const std::string& name, const std::string& query, const kiosk::Json& data,
                             const std::vector<UploadPart>& files, std::int64_t user_id) {
  return write(name, std::nullopt, query, data, files, user_id);
}

Reply ContentService::update(const std::string& name, const std::string& id, const std::string& query,
                             const kiosk::Json& data, const std::vector<UploadPart>& files, std::int64_t user_id) {
  return write(name, id, query, data, files, user_id);
}

Reply ContentService::remove(const std::string& name, const std::string& id_text, const std::string& query,
                             std::int64_t user_id) {
  auto target = target_of(name, id_text, query, true);
  if (!target) return error_reply(target.error());
  if (auto allowed = check_write_rules(schema_, *target->collection, true, nullptr); !allowed)
    return error_reply(allowed.error());
  std::lock_guard lock(mutex_);
  sweep_media();
  if (auto owned = check_owner(db_, *target->collection, target->id, nullptr, user_id); !owned)
    return error_reply(owned.error());
  // Read before the delete, because the answer is the record that was removed.
  auto record = load(db_, *target, Viewer{Viewer::Kind::User, user_id});
  if (!record) return error_reply(record.error());
  RecordWriter writer(db_, schema_, now_seconds());
  if (auto removed = writer.remove(*target->collection, target->id); !removed) return error_reply(removed.error());
  // faces_ is keyed by the id of the face record, not by the user's; a user's other face records
  // stay in it.
  if (target->collection->owner_reads_only) faces_.erase(target->id);
  return ok(std::move(*record));
}

// Record 1 is there to be read because open and reset both insert it when it is missing.
Reply ContentService::read_config(const std::string& query, const Viewer& viewer) {
  const Collection* c = schema_.find("config");
  auto lease = readers_.lease();
  if (!lease) return error_reply(storage_error(lease.error()));
  std::shared_lock lock(mutex_);
  return saved(lease->db(), *c, 1, query, viewer);
}

Reply ContentService::update_config(const std::string& query, const kiosk::Json& data) {
  const Collection* c = schema_.find("config");
  std::lock_guard lock(mutex_);
  RecordWriter writer(db_, schema_);
  // The id is fixed, so this changes the one configuration record and never adds a second.
  auto id = writer.save(*c, 1, data, {});
  if (!id) return error_reply(id.error());
  return saved(db_, *c, 1, query, Viewer{});
}

ApiResult<kiosk::Json> ContentService::user_record(Database& db, std::int64_t id, const PopulateTree& populate,
                                                   const Viewer& viewer) {
  RecordReader reader(db, schema_, viewer);
  auto record = reader.one(*schema_.find("users"), id, populate);
  if (!record) return std::unexpected(record.error());
  // A missing user is 401 here and not 404: the id comes from a token or a sign-in, so it is the
  // credential that no longer holds.
  if (!*record) return std::unexpected(ApiError{401, "UnauthorizedError", "Missing or invalid credentials"});
  return std::move(**record);
}

// Works in three stages: the user is looked up under the lock, the throttle and the password check
// run without it, and the lock is taken again for the answer. The user may be deleted in between,
// in which case user_record answers 401.
Reply ContentService::login(const kiosk::Json& body, const std::string& address) {
  // One answer for an unknown name, a user without a password and a wrong password, so it does not
  // tell which names exist.
  auto refused = [] { return error_reply(ApiError{400, "ValidationError", "Invalid identifier or password"}); };
  if (!body.is_object() || !body.contains("identifier") || !body["identifier"].is_string() ||
      !body.contains("password") || !body["password"].is_string())
    return error_reply(ApiError{400, "ValidationError", "identifier and password are required"});
  std::string identifier = body["identifier"];
  std::string password = body["password"];
  std::int64_t user_id = 0;
  std::string hash;
  {
    std::lock_guard lock(mutex_);
    // The username must match exactly, the e-mail in any case. If one user's name is another's
    // e-mail, the lowest id is taken, so the same text leads to the same user each time.
    auto rows = db_.query("SELECT id, password FROM users WHERE username = ? OR fold(email) = ? ORDER BY id LIMIT 1",
                          {identifier, fold_case(identifier)});
    if (!rows) return error_reply(storage_error(rows.error()));
    if (!rows->empty()) {
      user_id = std::get<std::int64_t>((*rows)[0][0]);
      if (auto p = std::get_if<std::string>(&(*rows)[0][1])) hash = *p;
    }
  }
  // A user's name and e-mail count as one; an unknown name counts for itself.
  const std::string name = user_id ? "user " + std::to_string(user_id) : "name " + fold_case(identifier);
  // Asked before the password is checked, so a refused try costs no hashing.
  if (auto admitted = throttle_.admit(name, address); admitted.refused.count() > 0)
    return too_many_tries(admitted.refused);
  else if (admitted.delay.count() > 0)
    std::this_thread::sleep_for(admitted.delay);  // on a sign-in worker: reads never wait for it
  // Hashing is slow on purpose: done outside the lock, and for an unknown name as for a known one.
  const bool known = user_id != 0 && !hash.empty();
  // Bounds how many checks run at once, since each takes the memory Argon2id asks for. It is
  // acquired after the delay above, so a try that is sleeping takes no place from others.
  password_checks_.acquire();
  const bool matches = verify_password(known ? hash : stand_in_hash_, password);
  password_checks_.release();
  if (!known || !matches) {
    throttle_.failed_check(name, address);
    return refused();
  }
  throttle_.succeeded(name, address);
  std::lock_guard lock(mutex_);
  auto user = user_record(db_, user_id, {}, Viewer{});
  if (!user) return error_reply(user.error());
  return Reply{200, kiosk::Json{{"jwt", signer_.issue(user_id, now_seconds())}, {"user", std::move(*user)}}};
}

Reply ContentService::me(std::int64_t user_id, const std::string& query) {
  auto populate = populate_of(query);
  if (!populate) return error_reply(populate.error());
  auto lease = readers_.lease();
  if (!lease) return error_reply(storage_error(lease.error()));
  std::shared_lock lock(mutex_);
  auto user = user_record(lease->db(), user_id, *populate, Viewer{Viewer::Kind::User, user_id});
  if (!user) return error_reply(user.error());
  // The user is the whole body, without the data and meta around it that the other reads give.
  return Reply{200, std::move(*user)};
}

namespace {

// A face record's row as a candidate; nothing when it cannot match.
std::optional<FaceCandidate> face_of(const std::vector<SqlValue>& row) {
  // Relies on the column order id, user_id, descriptor, which both queries that feed it must keep.
  // A descriptor that is not valid JSON is read as null and gives no candidate.
  auto user = std::get_if<std::int64_t>(&row[1]);
  auto text = std::get_if<std::string>(&row[2]);
  if (!user || !text) return std::nullopt;
  // One stored before descriptors were checked on write, and not 128 numbers, never matches.
  auto descriptor = read_descriptor(parse_json_input(*text).value_or(nullptr));
  if (!descriptor) return std::nullopt;
  return FaceCandidate{*user, std::move(*descriptor)};
}

}  // namespace

// Reads into a map of its own and swaps it in at the end, so a failed query leaves the index as it
// was. Records without a usable descriptor are left out.
kiosk::Result<void> ContentService::load_faces() {
  auto rows = db_.query("SELECT id, user_id, descriptor FROM user_medias WHERE descriptor IS NOT NULL");
  if (!rows) return kiosk::fail(rows.error());
  std::map<std::int64_t, FaceCandidate> read;
  for (const auto& row : *rows)
    if (auto id = std::get_if<std::int64_t>(&row[0]))
      if (auto face = face_of(row)) read.emplace(*id, std::move(*face));
  faces_ = std::move(read);
  return {};
}

kiosk::Result<void> ContentService::refresh_face(std::int64_t id) {
  // Erased first, so that a failed query or a descriptor that was cleared leaves the record
  // without a face, not with its old one.
  faces_.erase(id);
  auto rows = db_.query("SELECT id, user_id, descriptor FROM user_medias WHERE id = ?", {id});
  if (!rows) return kiosk::fail(rows.error());
  if (!rows->empty())
    if (auto face = face_of((*rows)[0])) faces_.emplace(id, std::move(*face));
  return {};
}

// Signs in whoever, among the users linked to the given location, has the face that best matches
// the probe. The descriptors come from faces_, so the database supplies only the ids to compare
// and no stored JSON is parsed for a try.
Reply ContentService::face_login(const kiosk::Json& body, const std::string& address) {
  if (!body.is_object()) return error_reply(ApiError{400, "ValidationError", "descriptor and location are required"});
  auto probe = read_descriptor(body.value("descriptor", kiosk::Json()));
  if (!probe) return error_reply(ApiError{400, "ValidationError", "descriptor must be 128 finite numbers"});
  const kiosk::Json location = body.value("location", kiosk::Json());
  if (!location.is_number_integer())
    return error_reply(ApiError{400, "ValidationError", "location must be a location id"});
  std::int64_t location_id = location.get<std::int64_t>();
  // No user is named before the match, so the name is empty and the tries are told apart by
  // address. The delay is slept before the lease and the lock, so it holds up neither a connection
  // nor a write.
  if (auto admitted = throttle_.admit("", address); admitted.refused.count() > 0)
    return too_many_tries(admitted.refused);
  else if (admitted.delay.count() > 0)
    std::this_thread::sleep_for(admitted.delay);  // on a sign-in worker: reads never wait for it

  // A read: it waits for no other read, and a write waits only for its compare.
  auto lease = readers_.lease();
  if (!lease) return error_reply(storage_error(lease.error()));
  std::shared_lock lock(mutex_);
  Database& db = lease->db();
  auto rows = db.query(
      "SELECT m.id FROM user_medias m JOIN link_users_locations l ON l.owner_id = m.user_id WHERE l.target_id = ?",
      {location_id});
  if (!rows) return error_reply(storage_error(rows.error()));
  // Pointers into faces_, not copies. They stay valid because the shared lock is held until the
  // return, and the map is changed under the exclusive lock. A user with several face records is a
  // candidate once for each.
  std::vector<const FaceCandidate*> candidates;
  for (const auto& row : *rows)
    if (auto id = std::get_if<std::int64_t>(&row[0]))
      if (auto found = faces_.find(*id); found != faces_.end()) candidates.push_back(&found->second);
  auto match = best_match(*probe, candidates, options_.face_threshold);
  if (!match) {
    throttle_.failed_check("", address);
    return error_reply(ApiError{401, "UnauthorizedError", "No registered face matches"});
  }
  throttle_.succeeded("", address);

  auto populate = populate_of("populate=" + kUserPopulate);
  auto user = user_record(db, *match, *populate, Viewer{});
  if (!user) return error_reply(user.error());
  // Matching is done here: the stored descriptor stays in the service.
  if ((*user)["user_media"].is_object()) (*user)["user_media"].erase("descriptor");
  // Only the location signed in at is returned: a user linked to 3 and 7 who signs in at 7 gets 7
  // alone. It stays null when that location is not among those loaded with the user.
  kiosk::Json matched = nullptr;
  for (const auto& l : (*user)["locations"])
    if (l["id"] == location_id) {
      matched = l;
      break;
    }
  // Built field by field, so whatever else the user record holds stays out of the answer. The
  // token carries the user's id but not the location.
  kiosk::Json auth_user{{"id", (*user)["id"]},
                        {"name", (*user)["name"]},
                        {"email", (*user)["email"]},
                        {"user_media", (*user)["user_media"]},
                        {"location", matched}};
  return Reply{200, kiosk::Json{{"jwt", signer_.issue(*match, now_seconds())}, {"user", std::move(auth_user)}}};
}

}  // namespace content
