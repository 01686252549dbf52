#pragma once

// The order details page's own one-page receipt for a 3-inch roll, and the
// preview page that shows it and prints or saves it.

#include "helpers/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPageLayout>
#include <QWidget>

#include <functional>

class AppButtonBase;
class GestureLock;

namespace order_details_receipt {

constexpr qreal pageWidth = 216;
constexpr qreal pageMargin = 10;

// 460 + 58 per item, + 54 with notes, + 22 with a customer name, clamped to 560..2800.
qreal thermal3InHeight(bool hasCustomerName, bool hasNotes, int itemCount);
// That height on a 216-point page with margins of 10.
QPageLayout thermal3InFormat(bool hasCustomerName, bool hasNotes, int itemCount);

// The document of a normalised order: one page, never shorter than its
// content. Raises std::runtime_error when the writer fails.
struct ReceiptDocument {
    QByteArray bytes;
    QPageLayout pageFormat;
};
ReceiptDocument buildReceiptPdf(const Json& order, const QString& orderId);

// What the page calls to build the document (tests replace it; an empty
// function restores the real one).
using Builder = std::function<ReceiptDocument(const Json& order, const QString& orderId)>;
Builder& builder();
void setBuilderForTests(Builder b);

// "Receipt_" + the order id + ".pdf", as a print job may be named.
QString fileNameFor(const QString& orderId);

} // namespace order_details_receipt

// The preview page: the document in a PDF view, with print and save actions.
// The view comes from the printing service: without it the page cannot be
// made (its constructor raises std::runtime_error).
class ReceiptPdfPreview : public QWidget {
    Q_OBJECT
public:
    static inline const QString printedText = QStringLiteral("Receipt sent to the printer.");
    static inline const QString savedText = QStringLiteral("Receipt saved.");
    static inline const QString saveFailedText = QStringLiteral("Unable to save the receipt.");

    ReceiptPdfPreview(QString title, QByteArray bytes, QString fileName, QPageLayout pageFormat,
                      QWidget* parent = nullptr);
    ~ReceiptPdfPreview() override;

    const QString& fileName() const { return m_fileName; }
    const QByteArray& bytes() const { return m_bytes; }
    // True once the document is read and shown.
    bool isDocumentReady() const { return m_ready; }
    QWidget* view() const { return m_view; }
    QWidget* placeholder() const { return m_placeholder; }
    AppButtonBase* printButton() const { return m_print; }
    AppButtonBase* saveButton() const { return m_save; }

    // The two actions of the action bar.
    QCoro::Task<void> print();
    QCoro::Task<void> save();

private:
    void onStatus(bool ready);

    QString m_fileName;
    QByteArray m_bytes;
    QPageLayout m_pageFormat;
    bool m_ready = false;
    QWidget* m_view = nullptr;
    QWidget* m_placeholder = nullptr;
    AppButtonBase* m_print = nullptr;
    AppButtonBase* m_save = nullptr;
    // One gesture prints once: a print that fails at once ends before the
    // second press of a double click lands, which would print again.
    GestureLock* m_printGesture = nullptr;
};
