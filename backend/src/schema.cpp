/*
 * Builds the one in-memory description of the stored collections, their fields and their
 * relations. Small builders each turn a name into a Field of one kind, make joins fields into a
 * Collection, and the Schema constructor lists the collections and then tightens some of their
 * flags. Relations name their targets as text, so nothing is linked while the list is built; find
 * and owning_side resolve the names afterwards. Once instance has built it the list stays as it
 * is, so the pointers handed out remain good.
 */
#include "schema.hpp"

#include <algorithm>

#include "request_limits.hpp"

namespace content {
namespace {

Field text(std::string name) {
  return {std::move(name), FieldKind::String};
}
Field integer(std::string name) {
  return {std::move(name), FieldKind::Integer};
}
Field decimal(std::string name) {
  return {std::move(name), FieldKind::Decimal};
}
// Flags start false, as the page's forms and filters ($ne true) expect.
Field boolean(std::string name) {
  Field f{std::move(name), FieldKind::Boolean};
  // 0 stands for false here: booleans and integers share default_number, and a field that leaves
  // it unset has no default.
  f.default_number = 0;
  return f;
}
Field integer_default(std::string name, std::int64_t value) {
  Field f{std::move(name), FieldKind::Integer};
  f.default_number = value;
  return f;
}
Field datetime(std::string name) {
  return {std::move(name), FieldKind::DateTime};
}
Field json(std::string name) {
  return {std::move(name), FieldKind::Json};
}
Field logged_json(std::string name) {
  Field f{std::move(name), FieldKind::Json};
  f.depth = kMaxLoggedJsonDepth;
  return f;
}
// The target is fixed, so the constructor must keep a collection named files or no media field
// resolves.
Field media(std::string name) {
  return {std::move(name), FieldKind::Media, "files"};
}
Field to_one(std::string name, std::string target) {
  return {std::move(name), FieldKind::ToOne, std::move(target)};
}
Field to_many(std::string name, std::string target) {
  return {std::move(name), FieldKind::ToMany, std::move(target)};
}
// mapped_by is a field of the target, not of this collection: kits.kitItems names kit, which
// kit-items declares.
Field inverse(std::string name, std::string target, std::string mapped_by, bool single = false) {
  Field f{std::move(name), FieldKind::Inverse, std::move(target), std::move(mapped_by)};
  f.single = single;
  return f;
}
// counted is a field of the same collection, not a collection: itemsCount on kits counts kitItems,
// and kitsCount on surgeries counts kits.
Field count_of(std::string name, std::string counted) {
  Field f{std::move(name), FieldKind::Count};
  f.counted = std::move(counted);
  return f;
}

// The table name is the collection's name with hyphens turned into underscores, so kit-items is
// stored in kit_items, which SQL accepts unquoted. The copy into table has to come before name is
// moved from.
Collection make(std::string name, std::vector<Field> fields) {
  Collection c;
  c.table = name;
  std::replace(c.table.begin(), c.table.end(), '-', '_');
  c.name = std::move(name);
  c.fields = std::move(fields);
  return c;
}

Collection lookup(std::string name, std::string shown) {
  return make(std::move(name), {text(std::move(shown))});
}

}  // namespace

// Null when no field has exactly this name. The pointer leads into fields, so it lasts only as
// long as that vector is left alone.
const Field* Collection::field(std::string_view wanted) const {
  for (const auto& f : fields)
    if (f.name == wanted) return &f;
  return nullptr;
}

// The two passes at the end must stay last. They change only what collections_ already holds, and
// the final one finds each target by name, so a collection added after them would keep its default
// flags and relations leading to it would stay queryable.
Schema::Schema() {
  collections_.push_back(
      make("kits",
           {text("name"), text("description"), text("supplierDescription"), text("doctor"), text("barcode"),
            to_one("medicalSpecialty", "medical-specialties"), to_one("sterilizationType", "sterilization-types"),
            media("photo"), decimal("initialWeight"), json("initialWeightMeasures"), decimal("finalWeight"),
            json("finalWeightMeasures"), to_one("status", "statuses"), to_one("location", "locations"),
            inverse("kitItems", "kit-items", "kit"), count_of("itemsCount", "kitItems"), boolean("hasWeightDivergence"),
            text("weightDivergenceReason"), inverse("surgeries", "surgeries", "kits")}));
  collections_.push_back(
      make("kit-items", {to_one("kit", "kits"), text("name"), text("shortName"), text("supplier"), text("description"),
                         boolean("isPackage"), to_one("packageType", "package-types"), to_one("itemType", "item-types"),
                         boolean("isImplantable"), decimal("weight"), json("weightMeasures"),
                         integer_default("amount", 0), media("photo"), text("barcode")}));
  collections_.push_back(
      make("items", {text("name"), text("description"), text("supplierDescription"), text("doctor"), text("barcode"),
                     to_one("itemType", "item-types"), to_one("sterilizationType", "sterilization-types"),
                     decimal("weight"), json("weightMeasures"), media("photo"), to_one("status", "statuses")}));
  // The kits field owns the relation between surgeries and kits; kits.surgeries is its inverse and
  // is mapped by this name.
  collections_.push_back(make(
      "surgeries", {text("name"), text("description"), to_one("surgeryType", "surgery-types"),
                    to_one("medicalSpecialty", "medical-specialties"), to_one("department", "departments"),
                    to_one("location", "locations"), text("mainDoctor"), json("medicalTeam"), datetime("startDate"),
                    datetime("endDate"), datetime("notifyAt"), to_many("kits", "kits"), count_of("kitsCount", "kits"),
                    boolean("kitsReleased"), boolean("isChecked"), datetime("startedAt"), datetime("endedAt"),
                    boolean("isCancelled"), text("cancellationReason")}));
  collections_.push_back(
      make("locations", {text("name"), to_one("department", "departments"), to_one("module_role", "module-roles"),
                         inverse("users", "users", "locations")}));
  collections_.push_back(
      make("departments", {text("name"), text("color"), inverse("locations", "locations", "department")}));
  collections_.push_back(
      make("module-roles", {text("name"), boolean("always_connected"), boolean("is_clean_area"), boolean("has_balance"),
                            boolean("is_surgery_room"), to_many("modules", "modules")}));
  collections_.push_back(
      make("modules", {text("name"), text("url"), text("icon"), to_many("submodules", "submodules")}));
  collections_.push_back(make("submodules", {text("name"), text("url"), text("icon")}));
  // Each entry names the user whose token wrote it.
  Collection kit_logs =
      make("kit-logs", {to_one("kit", "kits"), to_one("kitLogType", "kit-log-types"), to_one("user", "users"),
                        logged_json("oldData"), logged_json("newData"), to_many("notifyLocations", "locations")});
  kit_logs.owner_field = "user";
  kit_logs.append_only = true;
  // oldData and newData share this limit, so a large value in one leaves less room for the other.
  kit_logs.most_json_bytes = kMaxKitLogChangeBytes;
  collections_.push_back(std::move(kit_logs));
  collections_.push_back(make("kit-log-types", {text("code"), text("name"), text("description"), text("color")}));
  // A face record signs its user in: nobody may register a face for someone else.
  Collection faces = make("user-medias", {to_one("user", "users"), media("photo"), json("descriptor")});
  // back() is descriptor only because that field is last in the list above; a field added after it
  // would receive these two settings instead.
  faces.fields.back().queryable = false;
  faces.fields.back().numbers = 128;  // what the page's face networks compute
  faces.owner_field = "user";
  // The last pass below also looks for this flag when it closes relations that lead to face
  // records.
  faces.owner_reads_only = true;
  collections_.push_back(std::move(faces));
  collections_.push_back(make("statuses", {text("label"), text("variant")}));
  collections_.push_back(lookup("medical-specialties", "label"));
  collections_.push_back(lookup("sterilization-types", "label"));
  collections_.push_back(lookup("item-types", "label"));
  collections_.push_back(lookup("package-types", "label"));
  collections_.push_back(make("surgery-types", {text("name"), text("color"), media("photo")}));
  collections_.push_back(lookup("item-names", "description"));

  Collection users =
      make("users", {text("username"), text("email"), text("name"), Field{"password", FieldKind::Secret},
                     to_many("locations", "locations"), inverse("user_media", "user-medias", "user", true)});
  users.writable = false;  // accounts are made with the create-user command
  collections_.push_back(std::move(users));

  Collection config = make("config", {integer("kit_hours_availability"), integer("schedule_minimum_interval")});
  config.single_record = true;
  collections_.push_back(std::move(config));

  Collection files = make("files", {text("name"), text("hash"), text("ext"), text("mime"), integer("width"),
                                    integer("height"), decimal("size"), text("url"), json("formats")});
  // Media fields still reach this collection through find; the flag only concerns its own address
  // under /api.
  files.exposed = false;
  files.writable = false;
  collections_.push_back(std::move(files));

  // Lists the kiosk only reads: the kit-log writer finds a type by its code, kits carry status ids,
  // a place's role makes its menu. A user token may not rename or delete them under the others.
  for (const char* name :
       {"kit-log-types", "statuses", "medical-specialties", "sterilization-types", "item-types", "package-types",
        "surgery-types", "item-names", "departments", "module-roles", "modules", "submodules"})
    for (auto& c : collections_)
      if (c.name == name) c.writable = false;

  // A face record is its own user's alone: a condition or an order that stepped into one (users.user_media,
  // kit-logs.user.user_media, locations.users.user_media, ...) would answer its photo's name, its id or its
  // existence through a match, for anyone who may read the record it starts from.
  for (auto& c : collections_)
    for (auto& f : c.fields)
      if (is_relation(f.kind))
        if (const Collection* target = find(f.target); target && target->owner_reads_only) f.queryable = false;
}

// Built on the first call and shared from then on. C++ runs the initialisation of a local static
// once even when several threads arrive together, and the object is const, so reading it needs no
// lock.
const Schema& Schema::instance() {
  static const Schema schema;
  return schema;
}

// Takes the hyphenated name: kit-items is found, kit_items is not. Null means unknown, which
// load_seed turns into an error.
const Collection* Schema::find(std::string_view name) const {
  for (const auto& c : collections_)
    if (c.name == name) return &c;
  return nullptr;
}

// Expects the owning side: surgeries with its field kits gives link_surgeries_kits. For the
// inverse kits.surgeries, resolve the owner first, or the result names link_kits_surgeries, which
// no to-many field owns.
std::string Schema::link_table(const Collection& owner, const Field& field) {
  return "link_" + owner.table + "_" + field.name;
}

// A to-one link is kept as the other record's id, so kit becomes kit_id and photo becomes
// photo_id. The bare name is a real column only for the kinds is_stored_scalar accepts.
std::string Schema::column(const Field& field) {
  if (field.kind == FieldKind::ToOne || field.kind == FieldKind::Media) return field.name + "_id";
  return field.name;
}

// For kits.kitItems this finds kit-items and then its field kit. Null when either lookup fails.
// The kind of the returned field tells whether a column or a link table holds the relation.
const Field* Schema::owning_side(const Field& inverse) const {
  const Collection* target = find(inverse.target);
  return target ? target->field(inverse.mapped_by) : nullptr;
}

bool Schema::is_relation(FieldKind kind) {
  return kind == FieldKind::Media || kind == FieldKind::ToOne || kind == FieldKind::ToMany ||
         kind == FieldKind::Inverse;
}

// Kinds whose value sits in a column under the field's own name. Secret is among them because it
// is stored, so this test alone does not say that a value may be answered.
bool Schema::is_stored_scalar(FieldKind kind) {
  switch (kind) {
    case FieldKind::String:
    case FieldKind::Integer:
    case FieldKind::Decimal:
    case FieldKind::Boolean:
    case FieldKind::DateTime:
    case FieldKind::Json:
    case FieldKind::Secret:
      return true;
    default:
      return false;
  }
}

// Tells whether a field yields a list. kits.kitItems does, since several items can name one kit;
// users.user_media does not, because it is marked single. An inverse whose owning side cannot be
// found counts as not to-many.
bool Schema::is_to_many(const Schema& schema, const Field& field) {
  if (field.kind == FieldKind::ToMany) return true;
  if (field.kind != FieldKind::Inverse) return false;
  return !field.single && schema.owning_side(field) != nullptr;
}

}  // namespace content
