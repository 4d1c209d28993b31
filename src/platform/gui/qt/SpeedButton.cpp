// TSpeedButton over a QToolButton that takes no focus.

#include "SpeedButton.h"

#include "Application.h"
#include "QtBackend.h"
#include "QtNative.h"

#include <QKeySequence>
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
            auto* b = static_cast<TSpeedButton*>(Control);
            if (b && b->OnClick)
                CallHandler([b] { b->OnClick(b); });
        });
    }
};

}  // namespace

struct TSpeedButton::Impl {
    QToolButton* widget = nullptr;
    std::string caption;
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
    m_impl->widget->setShortcut(QKeySequence(QKeyCombination(QtModifiersOf(shift), Qt::Key(QtKeyOf(key)))));
}

void TSpeedButton::Click()
{
    m_impl->widget->click();
}

QToolButton* QtNative(const TSpeedButton* button)
{
    return button ? TNative::impl(button).widget : nullptr;
}
