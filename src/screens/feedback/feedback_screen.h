#pragma once

// The customer feedback page: the reviews of the selected branch with their
// food and rider ratings, a star filter, and the reviewed order one tap away.
// The logic lives in FeedbackState; this is its view.

#include "screens/feedback/feedback_state.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppIconButton;
class ChipTabBar;
class FeedbackCard;
class MessageState;
class ScreenBody;

class FeedbackScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Customer Feedback");
    static inline const QString& errorTitle = FeedbackState::errorTitle;
    static inline const QString emptyTitle = QStringLiteral("No feedback yet");
    static inline const QString emptyMessage = QStringLiteral("Ratings will appear here once customers submit reviews.");

    // The width classes of the page: one column, one column centred at 640,
    // two columns centred at 1080.
    enum class Layout { narrow, tablet, desktop };
    static Layout layoutFor(double windowWidth);
    // The widest the filter bar and the content get (none: the full width).
    static std::optional<int> maxWidthOf(Layout layout);

    explicit FeedbackScreen(QWidget* parent = nullptr);
    ~FeedbackScreen() override;

    FeedbackState* state() const { return m_state; }
    ScreenBody* body() const { return m_body; }
    ChipTabBar* filterBar() const { return m_filter; }
    AppIconButton* refreshButton() const { return m_refresh; }
    // What the content shows now: the cards, or the message in place of them
    // (nullptr while there is none).
    QList<FeedbackCard*> cards() const;
    MessageState* messageState() const { return m_message; }
    // The content column (the list or the placeholders) and its layout class.
    QWidget* contentColumn() const { return m_column; }
    std::optional<Layout> builtLayout() const { return m_built ? std::optional<Layout>(m_built->layout) : std::nullopt; }

    // The chip index of a star filter (0: All, then 5 down to 1) and back.
    static int chipOf(int stars) { return stars <= 0 ? 0 : 6 - stars; }
    static int starsOf(int chip) { return chip <= 0 ? 0 : 6 - chip; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Content { loading, error, empty, list };
    struct Built {
        Content content;
        int filter;
        quint64 serial;
        Layout layout;
        bool operator==(const Built&) const = default;
    };

    void refresh();
    Layout currentLayout() const;
    void rebuild(const Built& what);
    QWidget* centred(QWidget* inner, Layout layout);
    QWidget* buildList(Layout layout);
    QWidget* buildLoading(Layout layout);
    void openOrder(const QString& orderId);

    FeedbackState* m_state;
    ScreenBody* m_body;
    AppIconButton* m_refresh;
    QWidget* m_filterBox;
    ChipTabBar* m_filter;
    QWidget* m_column = nullptr;
    MessageState* m_message = nullptr;
    std::optional<Built> m_built;
};
