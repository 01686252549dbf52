#include "widgets/app_top_bar.h"

#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QPainter>

AppTopBar::AppTopBar(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 0, 12, 0);
    m_layout->setSpacing(6);
    m_leadingSlot = new QWidget(this);
    auto* leadingLayout = new QHBoxLayout(m_leadingSlot);
    leadingLayout->setContentsMargins(0, 0, 0, 0);
    m_leadingSlot->hide();
    m_title = new PlainLabel(title, this);
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto pal = m_title->palette();
    pal.setColor(QPalette::WindowText, currentAppTheme().titleLarge.color);
    m_title->setPalette(pal);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    m_layout->addWidget(m_leadingSlot);
    m_layout->addSpacing(8);
    m_layout->addWidget(m_title, 1);
    m_layout->addLayout(m_actions);
}

void AppTopBar::setTitle(const QString& title) { m_title->setText(title); }

QString AppTopBar::title() const { return m_title->text(); }

void AppTopBar::setLeading(QWidget* leading)
{
    if (!leading)
        return;
    m_leadingSlot->layout()->addWidget(leading);
    m_leadingSlot->show();
}

void AppTopBar::addAction(QWidget* action) { m_actions->addWidget(action); }

QSize AppTopBar::sizeHint() const
{
    const auto dense = AdaptiveAdminScaffold::adaptiveDensity(AdaptiveAdminScaffold::windowWidthOf(this));
    return QSize(QWidget::sizeHint().width(), dense ? dense->toolbarHeight : 64);
}

void AppTopBar::resizeEvent(QResizeEvent* event)
{
    const double w = AdaptiveAdminScaffold::windowWidthOf(this);
    m_title->setFont(currentAppTheme().titleLarge.font(AdaptiveAdminScaffold::compactScale(w)));
    m_layout->setContentsMargins(m_leadingSlot->isVisible() ? 8 : 12, 0, 12, 0);
    QWidget::resizeEvent(event);
}

void AppTopBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), currentAppTheme().appBarBackground);
}
