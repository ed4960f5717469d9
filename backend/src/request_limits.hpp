#pragma once
// How much one request may ask of the service. Each figure is well above what
// the kiosk's page sends (backend/README.md lists them beside the page's own
// deepest and largest requests); past one, the request is answered 400 with a
// message naming the limit.
#include <cstddef>
#include <cstdint>

namespace content {

// Arrays and objects inside one another in any JSON the service reads.
inline constexpr int kMaxJsonDepth = 64;
// In a stored JSON field: a reply wraps a field in at most 3 + 2 * kMaxPopulateDepth
// more levels (data, list, record, then a list and a record per populate level),
// so every reply stays within kMaxJsonDepth and a peer reading replies with
// that limit reads them all.
inline constexpr int kMaxJsonFieldDepth = 32;
// A kit-log entry's changes hold a record's fields, or its related records' (a kit's
// items, a kit's surgeries): the kit-log writer puts a field in newData, then at most a
// list and a record around it. So every stored record can be logged.
inline constexpr int kMaxLoggedJsonDepth = kMaxJsonFieldDepth + 3;
// Bytes in one text field of a record, and in one JSON field as stored: every
// list read answers them whole, up to 100 records at a time.
inline constexpr std::size_t kMaxTextBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kMaxJsonFieldBytes = std::size_t{1024} * 1024;
// A kit-log entry's changes (oldData and newData together), as stored. The kiosk's
// largest entry is a registered kit with its items, some 600 bytes per item: 3.5 KB
// for the demo's six-item kits. This takes a kit of several hundred items, while a
// kit's history, read 100 entries at a time, stays a few tens of MB at most.
inline constexpr std::size_t kMaxKitLogChangeBytes = std::size_t{256} * 1024;
// Brackets in one query-string key (filters[a][b]... nests conditions and relations).
inline constexpr int kMaxQueryKeyDepth = 10;
// Conditions (one field or relation and one operator) in one read's filters.
inline constexpr int kMaxFilterConditions = 20;
inline constexpr int kMaxSortTerms = 10;
inline constexpr int kMaxPopulateDepth = 6;
// Related records one answer may carry, counting every copy: a populate path
// that returns to the records it came from multiplies at each level.
inline constexpr std::size_t kMaxPopulatedRecords = 100'000;
// Bytes of one answer's JSON text, counting every copy; checked as rows are
// read, so a refused read stops early. A page of 100 records at their largest
// text fields, or the page's widest populate, stays far below it.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{32} * 1024 * 1024;
// Pixels of an uploaded picture, read from its header before it is decoded.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{4096} * 4096;
// Decoded pixels one user's uploads hold at once while they are reduced. A
// decode is charged twice its pixels' bytes (the picture and a copy made from
// it): one 16-bit RGBA picture at the pixel limit takes it all, a kiosk photo
// (1152x648 RGBA) about 6 MiB of it.
inline constexpr std::size_t kMaxDecodeBytes = std::size_t{256} * 1024 * 1024;
// Beyond one user's most, for the others' photos: all uploads together hold at
// most kMaxDecodeBytes and this (ten kiosk photos).
inline constexpr std::size_t kDecodeReserveBytes = std::size_t{64} * 1024 * 1024;
// Upload requests of one user waiting for the decode budget or decoding; past
// them the next is answered 503 at once.
inline constexpr int kMostDecodesPerUser = 8;

static_assert(kMaxJsonFieldDepth + 3 + 2 * kMaxPopulateDepth <= kMaxJsonDepth);
static_assert(kMaxLoggedJsonDepth + 3 + 2 * kMaxPopulateDepth <= kMaxJsonDepth);
// The writer's post wraps the changes in data and the entry.
static_assert(kMaxLoggedJsonDepth + 2 <= kMaxJsonDepth);

}  // namespace content
