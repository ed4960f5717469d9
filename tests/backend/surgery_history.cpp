/*
 * Fills a database with made-up kits and surgeries inside one transaction, committed only after
 * the last insert. Kits go in first, each followed by its items, and their ids are gathered in a
 * list. The surgeries then draw from that list for their links, and the same list is the answer. A
 * failed insert ends the work at once with its error, before the commit is reached.
 */
#include "surgery_history.hpp"

#include <algorithm>
#include <random>
#include <string>

#include "datetime.hpp"

namespace content_test {

kiosk::Result<std::vector<std::int64_t>> add_surgery_history(content::Database& db, const SurgeryHistory& history) {
  content::Transaction tx(db);
  // The fixed seed makes calls with equal counts draw the same positions in the kit list; the
  // times still follow the clock.
  std::mt19937 rng(54);
  const std::int64_t now = content::now_millis();
  const std::string stamp = content::format_instant(now);
  std::vector<std::int64_t> kits;
  for (int k = 1; k <= history.kits; ++k) {
    const std::string n = std::to_string(k);
    if (auto ok =
            db.run("INSERT INTO kits (name, description, supplierDescription, doctor, barcode, medicalSpecialty_id, "
                   "sterilizationType_id, initialWeight, initialWeightMeasures, finalWeight, finalWeightMeasures, "
                   "status_id, location_id, hasWeightDivergence, createdAt, updatedAt) "
                   "VALUES (?, ?, ?, ?, ?, 1, 1, 2.5, '[2.5,2.5,2.5]', 2.75, '[2.75,2.75,2.75]', 1, 3, 0, ?, ?)",
                   {"Kit " + n, "Caixa de instrumentos " + n, "FORN-" + n, "Dr. Silva",
                    "76656c6d" + std::to_string(500000 + k), stamp, stamp});
        !ok)
      return kiosk::fail(ok.error());
    // Read before the items go in, since their inserts would change the last id.
    kits.push_back(db.last_insert_id());
    for (int i = 1; i <= history.items_per_kit; ++i)
      if (auto ok = db.run("INSERT INTO kit_items (kit_id, name, shortName, supplier, description, isPackage, "
                           "itemType_id, isImplantable, weight, weightMeasures, amount, createdAt, updatedAt) "
                           "VALUES (?, ?, ?, 'Fornecedor', 'Instrumento cirúrgico', 0, 1, 0, 0.5, '[0.5]', 1, ?, ?)",
                           {kits.back(), "Pinça " + std::to_string(i), "P" + std::to_string(i), stamp, stamp});
          !ok)
        return kiosk::fail(ok.error());
  }
  const std::int64_t day = 86'400'000;
  // The quotient picks the day and the remainder a half-hour step within it: with 15 a day, s = 17
  // starts 7 - 1 = 6 days from now plus 2 half hours. per_day is a divisor and must not be zero.
  for (int s = 0; s < history.surgeries; ++s) {
    // Newest first: the first week's surgeries are still ahead, the rest history.
    const std::int64_t start = now + 7 * day - (s / history.per_day) * day + (s % history.per_day) * 3'600'000 / 2;
    const std::string n = std::to_string(s + 1);
    if (auto ok = db.run(
            "INSERT INTO surgeries (name, description, surgeryType_id, medicalSpecialty_id, department_id, "
            "location_id, mainDoctor, medicalTeam, startDate, endDate, notifyAt, kitsReleased, isChecked, "
            "isCancelled, createdAt, updatedAt) VALUES (?, ?, 1, 1, 1, 5, 'Dr. Souza', "
            "'[\"Dra. Lima\",\"Dr. Reis\"]', ?, ?, ?, 1, 1, 0, ?, ?)",
            {"Cirurgia " + n, "Procedimento eletivo " + n, content::format_instant(start),
             content::format_instant(start + 7'200'000), content::format_instant(start - 3'600'000), stamp, stamp});
        !ok)
      return kiosk::fail(ok.error());
    const std::int64_t surgery = db.last_insert_id();
    std::vector<std::int64_t> chosen;
    // One to five kits, but no more than there are: the loop below redraws until it has that many
    // different ones and could not end otherwise. Without kits it wants none, so the modulo by
    // zero is not reached.
    const std::size_t wanted = std::min<std::size_t>(kits.size(), 1 + rng() % 5);
    while (chosen.size() < wanted)
      if (auto kit = kits[rng() % kits.size()]; std::find(chosen.begin(), chosen.end(), kit) == chosen.end())
        chosen.push_back(kit);
    for (auto kit : chosen)
      if (auto ok = db.run("INSERT INTO link_surgeries_kits (owner_id, target_id) VALUES (?, ?)", {surgery, kit}); !ok)
        return kiosk::fail(ok.error());
  }
  if (auto ok = tx.commit(); !ok) return kiosk::fail(ok.error());
  return kits;
}

}  // namespace content_test
