/*
 * Keeps the delivery radius and the three fee fields of the shown branch, each as a live value and
 * its typed text, with the fees also holding their last saved values. Stored settings arrive
 * through fetch and apply when the base group reads them, and branch records arrive through
 * adoptBranch, followBranch and resetToBranch. Edits go through setRadiusKm and setFeeText, and
 * syncFeeDirty compares the live fees with the saved ones after each change. A save calls putInto,
 * which copies the dirty parts into the update and returns a Sent snapshot, then calls markSaved
 * with that snapshot once the backend has taken it.
 */
#include "screens/settings/delivery_fee_state.h"

#include "helpers/number_helper.h"
#include "screens/settings/settings_values.h"

#include <algorithm>
#include <cmath>

using namespace settings_values;

QCoro::Task<Json> DeliveryFeeState::fetch(const QString& branchId)
{
    return BranchService::instance().getBranchDeliverySettings(branchId);
}

void DeliveryFeeState::apply(const Json& stored, const QString&)
{
    applyDeliverySettings(stored);
}

void DeliveryFeeState::radiusFromRecord(const Branch& branch)
{
    // A record without a positive radius falls back to 3000 m, so a radius of 0 becomes 3.0 km
    // before normalizeKm.
    const qint64 meters = branch.activeRadiusMeters() > 0 ? branch.activeRadiusMeters() : 3000;
    m_radiusKm = normalizeKm(double(meters) / 1000.0);
}

void DeliveryFeeState::adoptBranch(const Branch& branch)
{
    m_hasBranch = true;
    radiusFromRecord(branch);
    m_radiusDirty = false;
}

void DeliveryFeeState::followBranch(const Branch& branch)
{
    m_hasBranch = true;
    // A radius the user has moved is kept, and only an unedited one follows the record.
    if (!m_radiusDirty)
        radiusFromRecord(branch);
}

void DeliveryFeeState::resetToBranch(const Branch& branch)
{
    m_hasBranch = true;
    radiusFromRecord(branch);
    // Setting the live and saved fees together makes the fees start clean. The record supplies
    // only the fixed fee, so the initial km and the rate per km go back to 3.0 and 0.
    m_deliveryFee = m_savedDeliveryFee = branch.fixedFee();
    m_initialKm = m_savedInitialKm = 3.0;
    m_ratePerKm = m_savedRatePerKm = 0;
    replaceFeeTexts();
    m_radiusDirty = false;
    // Bumping the count means a save still in flight for the previous branch cannot clear the
    // radius flag in markSaved.
    ++m_radiusEdits;
    syncFeeDirty();
    emit feeTextsReplaced();
}

void DeliveryFeeState::setRadiusKm(double km)
{
    const double normalized = normalizeKm(km);
    if (!isEditable())
        return;
    m_radiusKm = normalized;
    m_radiusDirty = true;
    ++m_radiusEdits;
    emit changed();
}

QString DeliveryFeeState::feeText(FeeField field) const
{
    switch (field) {
    case FeeField::initialKm: return m_initialKmText;
    case FeeField::initialRate: return m_deliveryFeeText;
    case FeeField::ratePerKm: return m_ratePerKmText;
    }
    return {};
}

void DeliveryFeeState::setFeeText(FeeField field, const QString& text)
{
    if (!isEditable())
        return;
    switch (field) {
    case FeeField::initialKm:
        m_initialKmText = text;
        // The value follows each keystroke while the text stays as typed, until finishFeeEditing
        // rewrites it.
        m_initialKm = parseKmValue(text);
        break;
    case FeeField::initialRate:
        m_deliveryFeeText = text;
        m_deliveryFee = parseDeliveryFee(text);
        break;
    case FeeField::ratePerKm:
        m_ratePerKmText = text;
        m_ratePerKm = parseDeliveryFee(text);
        break;
    }
    syncFeeDirty();
    emit changed();
}

void DeliveryFeeState::finishFeeEditing(FeeField field)
{
    if (!isEditable())
        return;
    switch (field) {
    case FeeField::initialKm:
        m_initialKm = parseKmValue(m_initialKmText);
        // The text is parsed again and the value is written back in its normal form, and
        // feeTextsReplaced then tells the view to show the new text.
        m_initialKmText = formatDecimal(m_initialKm);
        break;
    case FeeField::initialRate:
        m_deliveryFee = parseDeliveryFee(m_deliveryFeeText);
        m_deliveryFeeText = QString::number(m_deliveryFee);
        break;
    case FeeField::ratePerKm:
        m_ratePerKm = parseDeliveryFee(m_ratePerKmText);
        m_ratePerKmText = QString::number(m_ratePerKm);
        break;
    }
    syncFeeDirty();
    emit feeTextsReplaced();
    emit changed();
}

void DeliveryFeeState::replaceFeeTexts()
{
    m_deliveryFeeText = QString::number(m_deliveryFee);
    m_initialKmText = formatDecimal(m_initialKm);
    m_ratePerKmText = QString::number(m_ratePerKm);
}

void DeliveryFeeState::applyDeliverySettings(const Json& settings)
{
    const Json* feeValue = json::find(settings, "fixedFeeMinor");
    const Json* kmValue = json::find(settings, "fixedFeeUptoKm");
    const Json* rateValue = json::find(settings, "extraFeePerKmMinor");
    const Json* radiusValue = json::find(settings, "activeRadiusKm");
    // The backend sends minor units, and dividing by 100 and rounding gives whole units, so 12345
    // becomes 123.
    const qint64 fee = std::llround(double(NumberHelper::toInt(feeValue, 0)) / 100.0);
    // A missing value falls back to 3.0 km before being clamped into 0.1 to 1000. A missing radius
    // keeps the current one, which is then clamped into 3 to 15 km.
    const double km = std::clamp(toDouble(kmValue, 3.0), 0.1, 1000.0);
    const qint64 rate = std::llround(double(NumberHelper::toInt(rateValue, 0)) / 100.0);
    const double radius = std::clamp(toDouble(radiusValue, m_radiusKm), 3.0, 15.0);
    m_savedDeliveryFee = fee;
    m_savedInitialKm = km;
    m_savedRatePerKm = rate;
    // The saved values always follow the store, but the live values and texts do so only while
    // there is no fee edit, so unsaved typing survives a reload.
    if (!m_feeDirty) {
        m_deliveryFee = fee;
        m_initialKm = km;
        m_ratePerKm = rate;
        replaceFeeTexts();
    }
    if (!m_radiusDirty)
        m_radiusKm = normalizeKm(radius);
    syncFeeDirty();
    emit feeTextsReplaced();
}

void DeliveryFeeState::syncFeeDirty()
{
    // The initial km is a double, so it is compared with a 0.0001 tolerance, while the fees
    // compare exactly.
    m_feeDirty = !(m_deliveryFee == m_savedDeliveryFee && m_ratePerKm == m_savedRatePerKm
                   && std::abs(m_initialKm - m_savedInitialKm) <= 0.0001);
}

DeliveryFeeState::Sent DeliveryFeeState::putInto(BranchService::SettingsUpdate& update) const
{
    Sent sent;
    // Only settings that were read are sent, so an edit made over a failed or pending read never
    // overwrites the store.
    sent.radius = m_radiusDirty && isRead();
    sent.fee = m_feeDirty && isRead();
    // The values are copied here so that markSaved records what was sent, not what was typed
    // since.
    sent.radiusEdits = m_radiusEdits;
    sent.deliveryFee = m_deliveryFee;
    sent.initialKm = m_initialKm;
    sent.ratePerKm = m_ratePerKm;
    if (sent.radius)
        update.activeRadiusMeters = kmToMeters(m_radiusKm);
    if (sent.fee) {
        update.fixedFee = sent.deliveryFee;
        update.extraFeePerKm = sent.ratePerKm;
        update.fixedFeeUptoKm = sent.initialKm;
    }
    return sent;
}

void DeliveryFeeState::markSaved(const Sent& sent)
{
    // The radius stays dirty if it was moved after the save was prepared. For example, if it was
    // sent at count 4 and then edited to 5, the counts differ.
    if (sent.radius && m_radiusEdits == sent.radiusEdits)
        m_radiusDirty = false;
    if (sent.fee) {
        // The saved fees become what was sent, and syncFeeDirty then keeps the fees dirty if the
        // live values have changed since.
        m_savedDeliveryFee = sent.deliveryFee;
        m_savedInitialKm = sent.initialKm;
        m_savedRatePerKm = sent.ratePerKm;
    }
    syncFeeDirty();
    emit changed();
}
