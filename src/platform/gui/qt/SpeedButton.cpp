// TSpeedButton over a QToolButton that takes no focus.

#include "SpeedButton.h"

#include "Application.h"
#include "QtBackend.h"
#include "QtNative.h"

#include <QKeySequence>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace {

class QtSpeedButton final : public QToolButton, public QtBackLink {
public:
    QtSpeedButton(TSpeedButton* button, QWidget* parent) : QToolButton(parent), QtBackLink(button)
    {
        setFocusPolicy(Qt::NoFocus);
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setIconSize(QSize(16, 16));
        connect(this, &QToolButton::clicked, this, [this] {
            if (auto* b = static_cast<TSpeedButton*>(Control))
                b->NotifyClick();
        });
    }

protected:
    // The style would put the glyph at the left with the caption hard beside
    // it; a speed button centres the two together. The style still draws the
    // face and the edge.
    void paintEvent(QPaintEvent* event) override
    {
        if (text().isEmpty() || icon().isNull()) {
            QToolButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        QStyleOptionToolButton face = option;
        face.text.clear();
        face.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, face);

        const QSize glyph = iconSize();
        const int textWidth = option.fontMetrics.horizontalAdvance(text());
        const int total = glyph.width() + SpeedButtonGlyphGap + textWidth;
        QRect area = rect();
        if (option.state & (QStyle::State_Sunken | QStyle::State_On))
            area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
        const int left = area.left() + (area.width() - total) / 2;
        const QIcon::Mode mode = !isEnabled()                               ? QIcon::Disabled
                                 : (option.state & QStyle::State_MouseOver) ? QIcon::Active
                                                                            : QIcon::Normal;
        icon().paint(&painter, QRect(QPoint(left, area.top() + (area.height() - glyph.height()) / 2), glyph),
                     Qt::AlignCenter, mode);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(QRect(left + glyph.width() + SpeedButtonGlyphGap, area.top(), textWidth + 1, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

}  // namespace

struct TSpeedButton::Impl {
    QToolButton* widget = nullptr;
    std::string caption;
    QKeySequence shortCut;
};

TSpeedButton::TSpeedButton(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    m_impl->widget = new QtSpeedButton(this, TNative::widget(parent));
    TNative::attach(this, m_impl->widget);
}

TSpeedButton::~TSpeedButton()
{
    DestroyHandle();
}

void TSpeedButton::SetCaption(const std::string& caption)
{
    m_impl->caption = caption;
    m_impl->widget->setText(QtText(caption));
    // A button's new text sets the button's shortcut to the text's mnemonic;
    // the shortcut given stays.
    m_impl->widget->setShortcut(m_impl->shortCut);
    m_impl->widget->setToolButtonStyle(caption.empty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

const std::string& TSpeedButton::Caption() const
{
    return m_impl->caption;
}

void TSpeedButton::SetGlyph(const std::string& resource)
{
    m_impl->widget->setIcon(QtResourceIcon(resource));
}

void TSpeedButton::SetGlyphSize(int side)
{
    m_impl->widget->setIconSize(QSize(side, side));
}

void TSpeedButton::SetFlat(bool flat)
{
    m_impl->widget->setAutoRaise(flat);
}

void TSpeedButton::SetShortCut(TKey key, TShiftState shift)
{
    m_impl->shortCut = key == vkNone ? QKeySequence()
                                     : QKeySequence(QKeyCombination(QtModifiersOf(shift), Qt::Key(QtKeyOf(key))));
    m_impl->widget->setShortcut(m_impl->shortCut);
}

void TSpeedButton::Click()
{
    m_impl->widget->click();
}

QToolButton* QtNative(const TSpeedButton* button)
{
    return button ? TNative::impl(button).widget : nullptr;
}
