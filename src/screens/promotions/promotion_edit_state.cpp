/*
 * Holds the promotion editor's data apart from its widgets and carries it to the server. The
 * constructor seeds the action type, target, address and visibility from the stored promotion and
 * registers the form rules. start() then loads menu items and categories in the background into
 * the option lists that the target sheet reads. A picked PNG must pass validateImageBytes, and
 * when it is over maxImageBytes it is re-encoded by compressPng before it is kept. save() and
 * deleteConfirmed() both run through writeThenFinish under the saveAction key, so isSaving() turns
 * true for either, and the toggle, type, target and picture setters return early while it does.
 */
#include "screens/promotions/promotion_edit_state.h"

#include "client/category_api_handler.h"
#include "client/menu_api_handler.h"
#include "client/promotion_api_handler.h"
#include "helpers/async.h"
#include "helpers/number_helper.h"
#include "platform/file_picker.h"
#include "screens/promotions/promotion_access.h"
#include "widgets/app_feedback.h"
#include "widgets/picture_reading.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

// Decoding a picked file never takes more memory than this (a 1536 × 1024
// picture needs 6 MB).
constexpr qint64 decodedLimitBytes = 64LL * 1024 * 1024;

// Shared by the check and the re-encoding, so both decode with the same format and the same memory
// cap. The outcome tells a decoded frame apart from one over the cap or one that cannot be read.
picture_reading::Decoded decodeBanner(const QByteArray& bytes)
{
    picture_reading::DecodeOptions options;
    options.format = "png";
    options.decodedLimitBytes = decodedLimitBytes;
    return picture_reading::decode(bytes, options);
}

// Trimmed text as a JSON string, or JSON null when nothing is left, so blank fields reach the
// server as null; "  " gives null and " Sale " gives "Sale".
Json emptyToNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json(nullptr) : Json(trimmed.toStdString());
}

// Turns server rows into sheet options. Rows whose trimmed id is empty are dropped, and a blank
// name becomes `unnamed`. The rest are ordered by lower-cased label, and stable_sort keeps labels
// that differ only in case, such as "Tea" and "tea", in server order.
QList<PromoActionOption> optionsOf(const QList<Json>& maps, const QString& unnamed)
{
    QList<PromoActionOption> options;
    for (const Json& map : maps) {
        const QString id = json::trimmedText(json::find(map, "id"));
        if (id.isEmpty())
            continue;
        QString label = json::trimmedText(json::find(map, "name"));
        if (label.isEmpty())
            label = unnamed;
        options.append({id, label});
    }
    std::stable_sort(options.begin(), options.end(), [](const PromoActionOption& a, const PromoActionOption& b) {
        return QString::compare(a.label.toLower(), b.label.toLower(), Qt::CaseSensitive) < 0;
    });
    return options;
}

QString currentLabel(const QString& id)
{
    // Ids longer than 8 characters are cut. A 12-character id "abcdefghijkl" shows as "Current
    // (abcdefgh...)", while an id of 8 or fewer characters appears whole.
    const QString shown = id.size() > 8 ? id.left(8) + QStringLiteral("...") : id;
    return QStringLiteral("Current (") + shown + QLatin1Char(')');
}

} // namespace

PromotionEditState::PromotionEditState(std::optional<PromoAdmin> promotion, QObject* parent)
    : ScreenState(parent), m_promotion(std::move(promotion))
{
    // A missing or unknown stored type becomes the external-URL type through normalizeActionType,
    // so a new promotion starts on the address field.
    m_selectedActionType = normalizeActionType(m_promotion ? m_promotion->actionType : QString());
    // A target id is kept only when it is non-blank after trimming, so a stored "  " leaves the
    // target unset.
    if (m_promotion && !m_promotion->actionTargetId.trimmed().isEmpty())
        m_selectedTargetId = m_promotion->actionTargetId.trimmed();
    // A new promotion starts active. The stored address is loaded only when the type is the
    // external one.
    m_isActive = m_promotion ? m_promotion->active : true;
    if (m_promotion && m_selectedActionType == externalUrlType)
        m_actionUrl = m_promotion->actionUrl.trimmed();
    addFieldRules();
}

void PromotionEditState::addFieldRules()
{
    // `creating` is captured once. The picture is required only for a new promotion, so an edit
    // may be saved without a new one.
    const bool creating = isNew();
    m_form.addRule(QStringLiteral("image"),
        form_rules::custom([creating](const QVariant& value, const FormModel&) -> std::optional<QString> {
            // An invalid QVariant is how validateFields passes "no picture".
            if (!value.isValid())
                return creating ? std::optional<QString>(pickImageMessage) : std::nullopt;
            // 700 KB is 716,800 bytes, so a picture one byte over that fails here.
            if (value.toByteArray().size() > maxImageBytes)
                return tooLargeMessage;
            return std::nullopt;
        }));
    m_form.addRule(QStringLiteral("actionUrl"),
        form_rules::custom([](const QVariant& value, const FormModel& form) -> std::optional<QString> {
            // Only the external type needs an address; for the other types this rule passes
            // whatever the field holds.
            if (form.text(QStringLiteral("actionType")) != externalUrlType)
                return std::nullopt;
            const QString normalized = normalizeExternalUrl(value.toString());
            if (normalized.isEmpty())
                return QStringLiteral("Please enter an external URL.");
            const QUrl url(normalized, QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            // Other schemes such as ftp fail here, as does a URL without a host.
            if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                || url.host().isEmpty())
                return QStringLiteral("Please enter a valid http/https URL.");
            return std::nullopt;
        }));
    m_form.addRule(QStringLiteral("actionTarget"),
        form_rules::custom([](const QVariant& value, const FormModel& form) -> std::optional<QString> {
            const QString type = form.text(QStringLiteral("actionType"));
            // A target id is required only for the item and category types.
            if (type == externalUrlType || !value.toString().trimmed().isEmpty())
                return std::nullopt;
            return type == itemType ? QStringLiteral("Please select a menu item.")
                                    : QStringLiteral("Please select a category.");
        }));
}

// The caller does not wait; the results arrive later in the option lists.
void PromotionEditState::start() { spawnDetached(loadActionTargets()); }

void PromotionEditState::toggleActive()
{
    // The switch is ignored while a save or delete runs.
    if (isSaving())
        return;
    m_isActive = !m_isActive;
    emit changed();
}

QString PromotionEditState::normalizeActionType(const QString& type)
{
    // Case and surrounding spaces are ignored, so " item " becomes ITEM. Anything else, blank
    // included, falls back to the external type.
    const QString t = type.trimmed().toUpper();
    if (t == itemType || t == categoryType || t == externalUrlType)
        return t;
    return externalUrlType;
}

QList<PromoActionOption> PromotionEditState::actionTypeOptions()
{
    return {{itemType, QStringLiteral("Item")}, {categoryType, QStringLiteral("Category")},
        {externalUrlType, QStringLiteral("External URL")}};
}

QString PromotionEditState::actionTypeLabel(const QString& type)
{
    for (const PromoActionOption& o : actionTypeOptions()) {
        if (o.id == type)
            return o.label;
    }
    return QString();
}

QCoro::Task<void> PromotionEditState::loadActionTargets()
{
    const auto steps = [this]() -> QCoro::Task<void> {
        // The QPointer notices the state being destroyed while a co_await is suspended, and
        // isClosed() is checked alongside it.
        QPointer self = this;
        const PromotionAccess access = co_await PromotionAccess::require();
        if (!self || isClosed())
            co_return;
        // Both lists are asked for at once; one failing fails the load.
        const auto fetchItems = [&] {
            return MenuApiHandler::instance().fetchMenuItems(access.accessToken, access.branchId);
        };
        const auto fetchCategories = [&] { return CategoryApiHandler::instance().fetchCategories(access.accessToken); };
        QCoro::Task<QList<Json>> itemsCall = scoped(fetchItems);
        QCoro::Task<QList<Json>> categoriesCall = scoped(fetchCategories);
        QList<Json> items;
        QList<Json> categories;
        // Each await has its own try, so the category call is still awaited after the item call
        // fails. The first failure is kept and rethrown once both calls have ended.
        std::exception_ptr failure;
        try {
            items = co_await std::move(itemsCall);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            categories = co_await std::move(categoriesCall);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
        // Checked again because the page may have closed during the two fetches.
        if (!self || isClosed())
            co_return;
        // The lists are replaced only after both calls arrived, so a failed load leaves the
        // earlier options in place.
        m_itemOptions = optionsOf(items, QStringLiteral("Unnamed Item"));
        m_categoryOptions = optionsOf(categories, QStringLiteral("Unnamed Category"));
    };
    co_await runLoad(m_loadingTargets, steps);
}

QList<PromoActionOption> PromotionEditState::optionsForSelectedType() const
{
    if (m_selectedActionType == itemType)
        return m_itemOptions;
    if (m_selectedActionType == categoryType)
        return m_categoryOptions;
    // The external type has no target list, so it gets an empty one.
    return {};
}

bool PromotionEditState::hasActionTarget(const QList<PromoActionOption>& options, const QString& id)
{
    return std::any_of(options.cbegin(), options.cend(), [&id](const PromoActionOption& o) { return o.id == id; });
}

QString PromotionEditState::actionTargetLabel() const
{
    const QString id = m_selectedTargetId.value_or(QString()).trimmed();
    if (id.isEmpty())
        return QString();
    for (const PromoActionOption& o : optionsForSelectedType()) {
        if (o.id == id)
            return o.label;
    }
    // A selected id that is not in the loaded list, for example before the lists arrive, still
    // gets a readable label.
    return currentLabel(id);
}

void PromotionEditState::selectActionType(const QString& type)
{
    // Picking the type that is already selected keeps the current target.
    if (isSaving() || type == m_selectedActionType)
        return;
    m_selectedActionType = normalizeActionType(type);
    // A target belongs to the previous type's list, so it is dropped.
    m_selectedTargetId.reset();
    if (m_selectedActionType != externalUrlType)
        m_actionUrl.clear();
    emit changed();
}

QString PromotionEditState::targetSheetTitle() const
{
    // Any type other than item gives the category wording.
    return QStringLiteral("Select ") + (m_selectedActionType == itemType ? QStringLiteral("Menu Item") : QStringLiteral("Category"));
}

QString PromotionEditState::targetSearchHint() const
{
    return QStringLiteral("Search ") + (m_selectedActionType == itemType ? QStringLiteral("menu item") : QStringLiteral("category"));
}

std::optional<QList<PromoActionOption>> PromotionEditState::targetSheetOptions()
{
    // Returns none while targets load or a save runs, so no sheet opens with partial lists.
    if (m_loadingTargets || isSaving())
        return std::nullopt;
    QList<PromoActionOption> options = optionsForSelectedType();
    const QString id = m_selectedTargetId.value_or(QString()).trimmed();
    // A selected target missing from the list is put first under its "Current (" label, so the
    // sheet can still show it as selected.
    if (!id.isEmpty() && !hasActionTarget(options, id))
        options.prepend({id, currentLabel(id)});
    // Only with no options and no selected id is the user told and none returned. For an item type
    // with no menu items, the message reads "No menu items available.".
    if (options.isEmpty()) {
        reportInfo(m_selectedActionType == itemType ? QStringLiteral("No menu items available.")
                                                    : QStringLiteral("No categories available."));
        return std::nullopt;
    }
    return options;
}

void PromotionEditState::selectTarget(const QString& id)
{
    if (isSaving())
        return;
    m_selectedTargetId = id;
    emit changed();
}

// ---- picture

QCoro::Task<void> PromotionEditState::pickImage(QWidget* parent)
{
    if (isSaving())
        co_return;
    QPointer self = this;
    FilePickerOptions options;
    options.title = QStringLiteral("Select Image");
    options.nameFilters = {QStringLiteral("PNG images (*.png)")};
    const std::optional<QString> path = co_await FilePicker::current().pickOpenFile(parent, options);
    // A cancelled dialog gives no path, and the earlier picture is kept.
    if (!self || isClosed() || !path)
        co_return;
    picture_reading::FileRead file = picture_reading::readFile(*path);
    if (file.outcome != picture_reading::FileRead::Outcome::read) {
        // Only the file reader's tooLarge outcome gets the size message; every other failed read
        // is reported as an invalid file.
        reportInfo(file.outcome == picture_reading::FileRead::Outcome::tooLarge ? tooLargeMessage
                                                                               : invalidImageMessage);
        co_return;
    }
    // The result is not needed here because acceptImageBytes reports its own refusal.
    acceptImageBytes(file.bytes);
}

bool PromotionEditState::acceptImageBytes(const QByteArray& bytes)
{
    if (isSaving())
        return false;
    // prepareImageBytes has already reported any refusal, so this only has to return false.
    std::optional<QByteArray> prepared = prepareImageBytes(bytes);
    if (!prepared)
        return false;
    m_imageBytes = std::move(*prepared);
    emit changed();
    return true;
}

bool PromotionEditState::isPng(const QByteArray& bytes)
{
    // The 8-byte signature that every PNG file begins with.
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return bytes.size() >= 8 && bytes.startsWith(signature);
}

std::optional<QString> PromotionEditState::validateImageBytes(const QByteArray& bytes)
{
    // The checks go from cheapest to most costly: the signature first, then a full decode, then
    // the exact size.
    if (!isPng(bytes))
        return onlyPngMessage;
    // The frame is decoded whatever size its header names, so a damaged file
    // is told apart from a sound picture of another size.
    const picture_reading::Decoded frame = decodeBanner(bytes);
    switch (frame.outcome) {
    case picture_reading::Decoded::Outcome::decoded:
        // A sound 1920 × 1080 PNG decodes and is refused here as the wrong size.
        if (frame.image.size() != QSize(requiredWidth, requiredHeight))
            return wrongSizeMessage;
        return std::nullopt;
    case picture_reading::Decoded::Outcome::overLimit:
        // Its header names a picture far larger than a banner.
        return wrongSizeMessage;
    case picture_reading::Decoded::Outcome::unreadable:
        break;
    }
    return invalidImageMessage;
}

std::optional<QByteArray> PromotionEditState::compressPng(const QByteArray& bytes)
{
    // The bytes have already passed validateImageBytes in prepareImageBytes, so this decode
    // normally succeeds.
    const picture_reading::Decoded decoded = decodeBanner(bytes);
    if (decoded.outcome != picture_reading::Decoded::Outcome::decoded)
        return std::nullopt;
    const QImage& image = decoded.image;
    QByteArray out;
    // The buffer writes into `out`, so the encoded PNG collects there.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer turns quality 0 into zlib level 9, its highest. (Its
    // compression option counts the other way round.)
    writer.setQuality(0);
    if (!writer.write(image))
        return std::nullopt;
    return out;
}

std::optional<QByteArray> PromotionEditState::prepareImageBytes(const QByteArray& bytes)
{
    // Validation comes first, so compression only ever sees a 1536 × 1024 PNG.
    if (const std::optional<QString> refusal = validateImageBytes(bytes)) {
        reportInfo(*refusal);
        return std::nullopt;
    }
    // Bytes within the limit pass unchanged, without a re-encode.
    if (bytes.size() <= maxImageBytes)
        return bytes;
    // A 900 KB file that shrinks to 650 KB is kept at 650 KB. One that is still 800 KB after one
    // re-encode is refused with tooLargeMessage.
    const std::optional<QByteArray> compressed = compressPng(bytes);
    if (!compressed) {
        reportInfo(invalidImageMessage);
        return std::nullopt;
    }
    if (compressed->size() > maxImageBytes) {
        reportInfo(tooLargeMessage);
        return std::nullopt;
    }
    return compressed;
}

// ---- action

QString PromotionEditState::normalizeExternalUrl(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Blank stays blank, so the rule can report a missing address.
    if (trimmed.isEmpty())
        return trimmed;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && url.scheme().isEmpty())
        return QStringLiteral("https://") + trimmed;
    return trimmed;
}

std::optional<QString> PromotionEditState::validateFields()
{
    // The editor's fields are copied into the form before every validation, so the rules judge the
    // current values; no picture becomes an invalid QVariant.
    m_form.setValue(QStringLiteral("image"), m_imageBytes ? QVariant(*m_imageBytes) : QVariant());
    m_form.setValue(QStringLiteral("actionType"), m_selectedActionType);
    m_form.setValue(QStringLiteral("actionUrl"), m_actionUrl);
    m_form.setValue(QStringLiteral("actionTarget"), m_selectedTargetId.value_or(QString()));
    if (m_form.validate())
        return std::nullopt;
    // Reached only when validate() failed, so an error is there to read.
    return m_form.firstError()->text;
}

Json PromotionEditState::payloadForSave(qint64 displayOrder) const
{
    // The type decides which of the target id and the address is sent; the other one goes as null.
    const bool isExternal = m_selectedActionType == externalUrlType;
    const PromoAdmin stored = m_promotion.value_or(PromoAdmin{});
    const QString title = stored.title.trimmed();
    Json payload = Json::object();
    // A new promotion is always titled "Promotion", with a null subtitle and null dates. An edit
    // resends its stored title ("Promotion" when blank), subtitle and dates, so the update keeps
    // them.
    payload["title"] = (isNew() || title.isEmpty()) ? std::string("Promotion") : title.toStdString();
    payload["subtitle"] = isNew() ? Json(nullptr) : emptyToNull(stored.subtitle);
    payload["actionType"] = m_selectedActionType.toStdString();
    payload["actionTargetId"] = isExternal ? Json(nullptr) : emptyToNull(m_selectedTargetId.value_or(QString()));
    payload["actionUrl"] = isExternal ? emptyToNull(normalizeExternalUrl(m_actionUrl)) : Json(nullptr);
    payload["displayOrder"] = displayOrder;
    payload["isActive"] = m_isActive;
    payload["startsAt"] = isNew() ? Json(nullptr) : emptyToNull(stored.startsAt);
    payload["endsAt"] = isNew() ? Json(nullptr) : emptyToNull(stored.endsAt);
    return payload;
}

QCoro::Task<qint64> PromotionEditState::nextDisplayOrder(QString accessToken, QString branchId)
{
    // The strings are taken by value so they live in the coroutine frame, which `fetch` reads by
    // reference.
    const auto fetch = [&] { return PromotionApiHandler::instance().fetchManageBranchBanners(accessToken, branchId); };
    const QList<Json> rows = co_await write(fetch);
    // Counting starts from 0, so orders at or below 0 are ignored. Rows ordered 2, 5 and 3 give 6,
    // and no rows give 1.
    qint64 highest = 0;
    for (const Json& row : rows)
        highest = std::max(highest, NumberHelper::toInt(json::find(row, "displayOrder")));
    co_return highest + 1;
}

// ---- save and delete

QCoro::Task<void> PromotionEditState::save()
{
    if (isSaving() || isClosed())
        co_return;
    if (const std::optional<QString> refusal = validateFields()) {
        reportInfo(*refusal);
        co_return;
    }
    // Everything the save sends is taken now: once started it runs to its
    // end even when the page closes meanwhile.
    const bool creating = isNew();
    const QString bannerId = m_promotion ? m_promotion->id : QString();
    const std::optional<qint64> storedOrder = m_promotion ? std::optional<qint64>(m_promotion->displayOrder) : std::nullopt;
    // The real order is filled in inside `send`, because a new promotion's order depends on the
    // branch's current list.
    const Json payloadWithoutOrder = payloadForSave(0);
    const std::optional<QByteArray> image = m_imageBytes;
    // Everything is captured by copy and `this` is not captured, so the send can finish after the
    // state is gone.
    const auto send = [creating, bannerId, storedOrder, payloadWithoutOrder, image](PromotionAccess access) -> QCoro::Task<void> {
        // An edit keeps its stored order; only a create asks the server for the next free one.
        const qint64 displayOrder = storedOrder ? *storedOrder : co_await nextDisplayOrder(access.accessToken, access.branchId);
        Json payload = payloadWithoutOrder;
        payload["displayOrder"] = displayOrder;
        if (creating) {
            const auto create = [&] {
                return PromotionApiHandler::instance().createBranchBannerMultipart(
                    access.accessToken, access.branchId, payload, image.value_or(QByteArray()));
            };
            co_await write(create);
        } else {
            BranchBannerUpdate update{access.branchId, bannerId, payload, image};
            const auto sendUpdate = [&] {
                return PromotionApiHandler::instance().updateBranchBannerMultipart(access.accessToken, update);
            };
            co_await write(sendUpdate);
        }
    };
    co_await writeThenFinish(send);
}

QCoro::Task<void> PromotionEditState::deleteConfirmed()
{
    // canDelete() already rules out a new promotion, so m_promotion holds a value below.
    if (!canDelete() || isClosed())
        co_return;
    // The id is copied, so `send` needs nothing from this object.
    const QString bannerId = m_promotion->id;
    const auto send = [bannerId](PromotionAccess access) -> QCoro::Task<void> {
        BranchBannerRef banner{access.branchId, bannerId};
        const auto remove = [&] { return PromotionApiHandler::instance().deleteBranchBanner(access.accessToken, banner); };
        co_await write(remove);
    };
    co_await writeThenFinish(send);
}

QCoro::Task<void> PromotionEditState::writeThenFinish(std::function<QCoro::Task<void>(PromotionAccess)> send)
{
    ActionGuard::Ticket ticket = actions().begin(saveAction);
    // A falsy ticket means a save or delete already holds the key, so this ends without a second
    // write.
    if (!ticket)
        co_return;
    QPointer self = this;
    // Emitted after the ticket is taken, so listeners see isSaving() as true.
    emit changed();
    std::exception_ptr failure;
    try {
        const PromotionAccess access = co_await PromotionAccess::require();
        co_await send(access);
        // After a successful write, a closed or destroyed editor just returns, with no signal and
        // no message.
        if (!self || isClosed())
            co_return;
        // The ticket is released before the signals, so isSaving() reads false in their handlers.
        ticket.release();
        emit changed();
        emit finished(true);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Failures on a closed editor are dropped rather than reported.
    if (!self || isClosed())
        co_return;
    ticket.release();
    emit changed();
    report(UserMessage::failure(AppFeedback::genericErrorText, failure));
}
