// The demo restaurant's branches beyond its first two: names that differ in
// case and surrounding blanks, one switched off, radii that vary, each with
// delivery settings and opening hours.
#include "demo_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace demo {

namespace {

Json demoBranchSlot(int day, const char* opens, const char* closes)
{
    return Json{{"dayOfWeek", day}, {"opensAt", opens}, {"closesAt", closes}, {"isActive", true}};
}

} // namespace

// Appends each extra branch to branches and files its delivery settings and its week of opening
// slots under the same id string, so all three collections share that id as their key.
// loadBranchState only touches branches already in the list, so seeding before loading lets saved
// values replace these defaults.
void DemoStore::seedMoreBranches()
{
    const std::string tenant = m_tenantId.toStdString();
    // One row per extra branch; radiusKm is written both as the branch's deliveryRadiusKm and as
    // its settings' activeRadiusKm, so the two start equal.
    struct Extra {
        const char* id;
        const char* name;
        const char* address;
        bool active;
        double radiusKm;
        qint64 feeMinor;
        double lat, lng;
    };
    // Names are stored exactly as written, lower case and padded blanks included; the second
    // branch starts switched off in both the branch row and its delivery settings.
    const Extra extras[] = {
        {"6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c03", "johar town", "5 Khayaban-e-Jinnah, Johar Town, Lahore", true, 4.5,
         12000, 31.4697, 74.2728},
        {"6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c04", "  Bahria Town  ", "21 Sector C, Bahria Town, Lahore", false, 12.0,
         25000, 31.3700, 74.1800},
    };
    for (const Extra& e : extras) {
        branches.push_back(Json{{"id", e.id}, {"name", e.name}, {"phone", "+92 42 3571 0009"},
                                {"latitude", e.lat}, {"longitude", e.lng}, {"tenantId", tenant},
                                {"address", e.address}, {"active", e.active}, {"deliveryRadiusKm", e.radiusKm}});
        deliverySettings.insert(QString::fromLatin1(e.id),
                                Json{{"activeRadiusKm", e.radiusKm}, {"fixedFeeMinor", e.feeMinor},
                                     {"fixedFeeUptoKm", 3.0}, {"extraFeePerKmMinor", 2500}, {"active", e.active}});
        Json week = Json::array();
        // Seven slots, days 0 through 6, each open 10:00 to 22:00.
        for (int day = 0; day < 7; ++day)
            week.push_back(demoBranchSlot(day, "10:00", "22:00"));
        openingSlots.insert(QString::fromLatin1(e.id), week);
    }
}

} // namespace demo

// ---- branch state kept across restarts ------------------------------------------------------

namespace demo {

// An empty folder leaves the state file path unset, so a later saveBranchState writes nothing. The
// path is set before the read, so a missing, unreadable or malformed file still leaves saving
// enabled.
void DemoStore::loadBranchState(const QString& stateFolder)
{
    if (stateFolder.isEmpty())
        return;
    m_branchStateFile = QDir(stateFolder).filePath(QStringLiteral("branch_state.json"));
    QFile file(m_branchStateFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Parsing without exceptions yields a discarded value on bad JSON; that is not an object, so
    // the function returns and the seeded state stays.
    const Json saved = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!saved.is_object())
        return;
    // Only branches already present are restored; saved ids with no matching branch are ignored.
    // Each field is taken only when it has the expected JSON type, otherwise the seeded value
    // stays.
    for (auto& b : branches) {
        const std::string id = b.value("id", "");
        const Json entry = saved.value(id, Json());
        if (!entry.is_object())
            continue;
        const QString key = QString::fromStdString(id);
        if (const Json active = entry.value("active", Json()); active.is_boolean())
            b["active"] = active;
        if (const Json settings = entry.value("deliverySettings", Json()); settings.is_object())
            deliverySettings.insert(key, settings);
        if (const Json slotList = entry.value("openingSlots", Json()); slotList.is_array())
            openingSlots.insert(key, slotList);
    }
}

// Writes every branch's active flag, delivery settings and opening slots under its id. A branch
// with no settings is saved as an empty object and with no slots as an empty array, and these load
// back as valid values.
void DemoStore::saveBranchState() const
{
    if (m_branchStateFile.isEmpty())
        return;
    Json saved = Json::object();
    for (const auto& b : branches) {
        const std::string id = b.value("id", "");
        const QString key = QString::fromStdString(id);
        saved[id] = Json{{"active", b.value("active", true)},
                         {"deliverySettings", deliverySettings.value(key, Json::object())},
                         {"openingSlots", openingSlots.value(key, Json::array())}};
    }
    // The folder is created first. QSaveFile writes to a temporary file and replaces the target
    // only on commit, so a failed write leaves the previous state file whole. A failed open
    // returns silently.
    QDir().mkpath(QFileInfo(m_branchStateFile).absolutePath());
    QSaveFile file(m_branchStateFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray::fromStdString(saved.dump(2)));
    file.commit();
}

} // namespace demo
